#pragma once
#include "printer/report/Report.h"

#include <QByteArray>
#include <QString>

class QPagedPaintDevice;

// Lays a prepared report out on A4 pages of a paint device (PDF writer or printer) and paints
// it: the body flows over the pages, table header rows repeat on each page, the running page
// header and footer are painted on every page with its number and the page count.
class ReportRenderer {
public:
    static constexpr double kMarginMm = 12.0;
    // Dots per inch the pages are laid out at, on paper as in the PDF: one resolution, one pagination.
    static constexpr int kResolution = 300;

    // Paints every page; returns the number of pages. Without `directPages` every page is drawn
    // from a text document (the general path the direct painting of long lists must match).
    static int paint(const PreparedReport& report, QPagedPaintDevice* device, bool directPages = true);
    struct Painted {
        int pages = 0;   // the report's pages on the device
        int painted = 0; // of them painted
    };
    // Paints the pages `first` to `last` (1-based, both included, limited to the report's pages).
    static Painted paint(const PreparedReport& report, QPagedPaintDevice* device, int first, int last,
                         bool directPages = true);
    // The report as PDF bytes, with the suite's name as author and creator.
    static QByteArray pdf(const PreparedReport& report, int* pageCount = nullptr);
    // Writes the PDF, replacing an existing file; false when the file cannot be written.
    static bool writePdf(const PreparedReport& report, const QString& path);

    static QString authorName(); // "Spedice dorva"
};
