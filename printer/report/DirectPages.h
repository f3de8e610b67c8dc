#pragma once
#include "printer/report/HtmlTableSplit.h"

#include <QBrush>
#include <QFont>
#include <QHash>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QTextOption>

#include <functional>
#include <memory>

class QPaintDevice;
class QPainter;
class QTextDocument;
class QTextLayout;

namespace ReportLayout {

// Paints a page of plain table rows straight onto the page, without a text document: the header
// rows from a document of the header laid out once, each row's cell borders and texts from the
// table's geometry (column positions, paddings, borders, each column's font and text option) read
// from a laid-out sample of the same table. Cell texts are laid out once per column and value and
// kept while they recur. Only switched on when the sample rows painted this way give the same
// pixels as their document; anything else keeps the general path.
class DirectPages {
public:
    DirectPages(QPaintDevice* device, double width);
    ~DirectPages();
    DirectPages(const DirectPages&) = delete;
    DirectPages& operator=(const DirectPages&) = delete;

    // `sample` holds the table as its first top-level table with its header rows followed by `rows`,
    // laid out with the fixed column widths that `applyWidths` gives a table. False when the rows
    // cannot be painted directly.
    bool calibrate(const SplitBody& split, QTextDocument* sample, const QStringList& rows,
                   const std::function<void(QTextDocument*)>& applyWidths);

    bool ok() const { return ok_; }

    // Paints the header and the rows at the top of the body area (the painter's origin), as a page
    // document of the same rows lays them out.
    void paint(QPainter* painter, const QStringList& rows, qsizetype from, qsizetype count);

private:
    struct Column {
        double cellLeft = 0; // the cell's rectangle, paddings included
        double cellWidth = 0;
        QFont font;
        QTextOption option;
        double lineWidth = 0;
        QBrush foreground;
        QHash<QString, std::shared_ptr<QTextLayout>> recent;
        QHash<QString, std::shared_ptr<QTextLayout>> older;
    };

    bool readGeometry(QTextDocument* sample, const QStringList& rows);
    double cellHeight(double textHeight) const;
    static void frame(QList<QRectF>* rects, double x, double y, double w, double h, double border);
    std::shared_ptr<QTextLayout> layout(int column, const QString& text);
    bool samePixels(QTextDocument* sample, const QStringList& rows);

    QPaintDevice* device_;
    double width_;
    bool ok_ = false;
    std::unique_ptr<QTextDocument> header_;
    double headerBottom_ = 0; // where the header's last cell border ends
    QList<Column> columns_;
    double firstTop_ = 0;    // the first row's cell top
    double padding_ = 0;     // between a cell's border and its text
    double cellBorder_ = 0;  // each cell's border
    double tableBorder_ = 0; // the table's own border
    double spacing_ = 0;     // between cells
    double tableWidth_ = 0;
    QBrush borderBrush_;
};

} // namespace ReportLayout
