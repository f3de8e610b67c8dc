#pragma once
#include "printer/report/Report.h"

#include <QBuffer>
#include <QImage>
#include <QSizeF>

#include <list>
#include <memory>

class QPagedPaintDevice;
class QPainter;
class QPdfWriter;
class ReportPages;

// The pages of a report as the preview shows them: laid out exactly as in the PDF (on a PDF writer
// of the PDF's resolution that is never painted on), each page painted only when it is shown, into
// an image of the width asked for; the last pages painted are kept while their images stay within a
// memory budget. The first page is ready at once; the others are fitted by fitMore(), step by step.
// The report must outlive it.
class PreviewPages {
public:
    explicit PreviewPages(const PreparedReport& report);
    ~PreviewPages();
    PreviewPages(const PreviewPages&) = delete;
    PreviewPages& operator=(const PreviewPages&) = delete;

    // The pages fitted so far: all of them once complete.
    int pageCount() const;
    bool complete() const;
    // Fits further pages for about `milliseconds`; true once every page is fitted (the pages painted
    // before then are painted again: they showed "…" for the page count), or once the rows of a
    // list could not be read (failure()).
    bool fitMore(int milliseconds);
    // Why the rest of a list's rows could not be read, a Czech sentence; empty while nothing failed.
    const QString& failure() const { return failure_; }
    // The paper in the layout's pixels (ReportRenderer::kResolution dots per inch).
    QSizeF paperSize() const;
    double paperWidthInch() const;
    // The paper's height per unit of its width.
    double aspect() const { return paperSize().height() / paperSize().width(); }

    // Page `index` (0-based) on white paper, `width` pixels wide; a null image outside the pages.
    QImage page(int index, int width);
    // Paints page `index` as page() does, with the painter's origin at the paper's top left corner
    // in the layout's pixels.
    void paint(int index, QPainter& painter);
    int cachedPages() const { return int(cache_.size()); }

    // Paints the pages `first` to `last` (1-based, both included, limited to the report's pages) on a
    // paged device, laid out afresh for it; returns the number of pages painted.
    static int paintRange(const PreparedReport& report, QPagedPaintDevice* device, int first, int last);

private:
    static constexpr qsizetype kCacheBytes = 96ll << 20;

    struct Cached {
        int index;
        int width;
        QImage image;
    };

    QBuffer sink_;
    std::unique_ptr<QPdfWriter> metrics_;
    std::unique_ptr<ReportPages> pages_;
    std::list<Cached> cache_; // most recently used first
    QString failure_;
};

// How large the preview shows its pages: the page's width fitted to the view, the whole page fitted
// into it, or a factor of the paper's real size on the screen.
class PreviewZoom {
public:
    enum class Mode { FitWidth, FitPage, Factor };

    static constexpr double kMin = 0.1;
    static constexpr double kMax = 4.0;
    static constexpr double kStep = 1.25;

    Mode mode() const { return mode_; }
    void fitWidth() { mode_ = Mode::FitWidth; }
    void fitPage() { mode_ = Mode::FitPage; }
    // One step larger or smaller than what `current` (the factor now shown) is, within kMin..kMax.
    void zoomIn(double current);
    void zoomOut(double current);

    // The width of a page image for a view of `viewWidth` x `viewHeight` pixels (`margin` pixels kept
    // free around the page), paper of `paperWidthInch` inches and `aspect` height per width, on a
    // screen of `dpi` dots per inch.
    int pageWidth(int viewWidth, int viewHeight, int margin, double paperWidthInch, double aspect,
                  double dpi) const;
    // The factor of the paper's real size that a page image of `width` pixels shows.
    static double factorOf(int width, double paperWidthInch, double dpi) {
        return width / (paperWidthInch * dpi);
    }

private:
    Mode mode_ = Mode::FitWidth;
    double factor_ = 1.0;
};

// The page number field of the preview: "n / N" for page n of N, "n / …" while N is not known (0).
QString pageFieldText(int page, int pages);
// The page the user typed into the field ("12" or "12 / 40"), within 1..pages; 0 when it holds none.
int pageFromField(const QString& text, int pages);
