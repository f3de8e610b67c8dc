#include "printer/report/DirectPages.h"

#include "printer/report/ReportDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>

#include <cmath>

namespace ReportLayout {

namespace {

// Laid-out texts kept per column: a value that recurs within this many others is not laid out again.
constexpr int kKeptTexts = 2048;

// Lengths as the text layout keeps them, in 1/64 of a pixel.
double fixed(double v) {
    return std::round(v * 64) / 64;
}

} // namespace

DirectPages::DirectPages(QPaintDevice* device, double width) : device_(device), width_(width) {}

DirectPages::~DirectPages() = default;

bool DirectPages::calibrate(const SplitBody& split, QTextDocument* sample, const QStringList& rows,
                            const std::function<void(QTextDocument*)>& applyWidths) {
    ok_ = false;
    header_ =
        makeDocument(split.start + split.tableOpen + split.head + QStringLiteral("</table>") + split.end,
                     device_, width_, -1, applyWidths);
    if (!readGeometry(sample, rows))
        return false;
    ok_ = samePixels(sample, rows);
    return ok_;
}

bool DirectPages::readGeometry(QTextDocument* sample, const QStringList& rows) {
    QTextTable* table = topLevelTable(sample, 0);
    QTextTable* head = topLevelTable(header_.get(), 0);
    if (!table || !head || rows.size() < 2 || table->rows() <= rows.size())
        return false;
    const int headerRows = table->rows() - int(rows.size());
    const int cols = table->columns();
    const QTextTableFormat format = table->format();
    // Solid borders only: the other styles draw each side in a colour of its own.
    if (format.borderCollapse() || format.margin() != 0 || format.padding() != 0 ||
        (format.border() > 0 && format.borderStyle() != QTextFrameFormat::BorderStyle_Solid) ||
        head->rows() != headerRows || head->columns() != cols)
        return false;
    QAbstractTextDocumentLayout* layout = sample->documentLayout();
    const double scale = device_->logicalDpiY() / 96.0;
    padding_ = fixed(format.cellPadding() * scale);
    spacing_ = std::floor(format.cellSpacing() * scale + 0.5); // whole pixels, unlike the paddings
    tableWidth_ = layout->frameBoundingRect(table).width();
    borderBrush_ = format.borderBrush();
    if (borderBrush_.style() == Qt::NoBrush)
        borderBrush_ = QBrush(Qt::darkGray);

    // The text of the first column starts after the table's border, the spacing, the cell's border
    // and its padding; the two borders are the table's one width.
    QList<double> lefts;
    for (int c = 0; c < cols; ++c) {
        const QTextTableCell cell = table->cellAt(headerRows, c);
        if (cell.columnSpan() != 1 || cell.rowSpan() != 1)
            return false;
        lefts << layout->blockBoundingRect(cell.firstCursorPosition().block()).left();
    }
    cellBorder_ = (lefts.at(0) - spacing_ - padding_) / 2;
    tableBorder_ = cellBorder_;
    if (cellBorder_ < 0)
        return false;
    columns_ = QList<Column>(cols);
    for (int c = 0; c < cols; ++c) {
        Column& col = columns_[c];
        col.cellLeft = lefts.at(c) - padding_;
        const double right = c + 1 < cols ? lefts.at(c + 1) - padding_ - 2 * cellBorder_ - spacing_
                                          : tableWidth_ - tableBorder_ - spacing_ - cellBorder_;
        col.cellWidth = right - col.cellLeft;
        if (col.cellWidth <= 0)
            return false;
        // The font of the first text in the column; of an empty cell's block when it has none (then
        // only empty cells of the column are painted directly, as the row heights vouch for no other).
        QTextBlock block = table->cellAt(headerRows, c).firstCursorPosition().block();
        for (int r = headerRows; r < table->rows(); ++r) {
            const QTextBlock b = table->cellAt(r, c).firstCursorPosition().block();
            if (b.begin() != b.end()) {
                block = b;
                break;
            }
        }
        if (!block.layout() || block.layout()->lineCount() == 0)
            return false;
        const QTextCharFormat fmt =
            block.begin() != block.end() ? block.begin().fragment().charFormat() : block.charFormat();
        col.font = fmt.font().resolve(sample->defaultFont());
        col.foreground = fmt.foreground().style() == Qt::NoBrush ? QBrush(Qt::black) : fmt.foreground();
        col.option = block.layout()->textOption();
        col.lineWidth = block.layout()->lineAt(0).width();
    }
    // Each row's cells start where the model puts them.
    double top = layout->blockBoundingRect(table->cellAt(headerRows, 0).firstCursorPosition().block()).top() -
                 padding_;
    firstTop_ = top;
    for (int r = 0; r < rows.size(); ++r) {
        QString shape;
        const std::optional<QStringList> cells = plainCells(rows.at(r), &shape);
        if (!cells || cells->size() != cols)
            return false;
        double height = 0;
        for (int c = 0; c < cols; ++c) {
            const QRectF rect =
                layout->blockBoundingRect(table->cellAt(headerRows + r, c).firstCursorPosition().block());
            if (qAbs(rect.top() - padding_ - top) > 0.01 ||
                qAbs(rect.left() - padding_ - columns_.at(c).cellLeft) > 0.01)
                return false;
            height = qMax(height, this->layout(c, cells->at(c))->boundingRect().height());
        }
        top += cellHeight(height) + 2 * cellBorder_ + spacing_;
    }
    return true;
}

// A row's cells are as tall as its tallest text and the paddings, in whole pixels as the layout
// rounds them.
double DirectPages::cellHeight(double textHeight) const {
    return std::floor(textHeight + 2 * padding_ + 0.5);
}

void DirectPages::paint(QPainter* painter, const QStringList& rows, qsizetype from, qsizetype count) {
    // The header document down to the first row's border: its own table ends there.
    header_->drawContents(painter, QRectF(0, 0, width_, firstTop_ - cellBorder_));
    // Each row's texts and cell height first, then the borders in one go, then the texts.
    const int cols = int(columns_.size());
    std::vector<std::shared_ptr<QTextLayout>> texts;
    std::vector<std::pair<double, double>> cells; // each row's cell top and height
    texts.reserve(size_t(count * cols));
    double top = firstTop_;
    QString shape;
    for (qsizetype i = from; i < from + count; ++i) {
        const std::optional<QStringList> row = plainCells(rows.at(i), &shape);
        if (!row || row->size() != cols)
            continue; // not a row of this table's kind: never fitted to a directly painted page
        double height = 0;
        for (int c = 0; c < cols; ++c) {
            texts.push_back(layout(c, row->at(c)));
            height = qMax(height, texts.back()->boundingRect().height());
        }
        cells.emplace_back(top, cellHeight(height));
        top += cells.back().second + 2 * cellBorder_ + spacing_;
    }
    const double bottom = cells.empty() ? firstTop_ : cells.back().first + cells.back().second;

    QList<QRectF> borders;
    frame(&borders, 0, 0, tableWidth_, bottom + cellBorder_ + spacing_ + tableBorder_, tableBorder_);
    if (cellBorder_ > 0 && !cells.empty()) {
        const double b = cellBorder_;
        if (spacing_ == 0) {
            // Without spacing the cells' borders join into a line above, between and below the
            // rows and one at either side of every column: the same area in a few rectangles.
            const Column& last = columns_.constLast();
            const double left = columns_.constFirst().cellLeft - b;
            const double right = last.cellLeft + last.cellWidth + b;
            borders << QRectF(left, cells.front().first - b, right - left, b);
            for (size_t r = 0; r < cells.size(); ++r) {
                const double end = cells[r].first + cells[r].second;
                const double next = r + 1 < cells.size() ? cells[r + 1].first : end + b;
                borders << QRectF(left, end, right - left, next - end);
            }
            const double y = cells.front().first - b;
            for (const Column& col : columns_) {
                borders << QRectF(col.cellLeft - b, y, b, bottom + b - y);
                borders << QRectF(col.cellLeft + col.cellWidth, y, b, bottom + b - y);
            }
        } else {
            for (const auto& [y, h] : cells) {
                for (const Column& col : columns_)
                    frame(&borders, col.cellLeft - b, y - b, col.cellWidth + 2 * b, h + 2 * b, b);
            }
        }
    }
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(borderBrush_);
    painter->drawRects(borders);
    painter->restore();

    size_t t = 0;
    QColor pen = painter->pen().color();
    painter->setPen(pen);
    for (const auto& [y, h] : cells) {
        for (const Column& col : columns_) {
            if (col.foreground.color() != pen) {
                pen = col.foreground.color();
                painter->setPen(pen);
            }
            texts[t++]->draw(painter, QPointF(col.cellLeft + padding_, y + padding_));
        }
    }
}

// A border of width `border` inside the rectangle, as the document layout draws a solid one.
void DirectPages::frame(QList<QRectF>* rects, double x, double y, double w, double h, double border) {
    if (border <= 0)
        return;
    *rects << QRectF(x, y, border, h) << QRectF(x + border, y, w - border, border)
           << QRectF(x + w - border, y + border, border, h - 2 * border)
           << QRectF(x + border, y + h - border, w - border, border);
}

std::shared_ptr<QTextLayout> DirectPages::layout(int column, const QString& text) {
    Column& col = columns_[column];
    if (auto it = col.recent.constFind(text); it != col.recent.constEnd())
        return *it;
    std::shared_ptr<QTextLayout> l;
    if (auto it = col.older.constFind(text); it != col.older.constEnd()) {
        l = *it;
    } else {
        l = std::make_shared<QTextLayout>(text, col.font, device_);
        l->setTextOption(col.option);
        l->setCacheEnabled(true);
        l->beginLayout();
        double y = 0;
        // A line that must not break is as wide as its text, as in the document.
        const bool unbroken =
            col.option.wrapMode() == QTextOption::NoWrap || col.option.wrapMode() == QTextOption::ManualWrap;
        for (QTextLine line = l->createLine(); line.isValid(); line = l->createLine()) {
            line.setLineWidth(col.lineWidth);
            if (unbroken && line.naturalTextWidth() > col.lineWidth)
                line.setLineWidth(line.naturalTextWidth());
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        l->endLayout();
    }
    if (col.recent.size() >= kKeptTexts) {
        col.older = std::move(col.recent);
        col.recent.clear();
    }
    col.recent.insert(text, l);
    return l;
}

// The sample rows painted both ways, a band at a time, give the same picture.
bool DirectPages::samePixels(QTextDocument* sample, const QStringList& rows) {
    constexpr int kBand = 400;
    const int w = int(std::ceil(width_));
    const double height = sample->size().height();
    QImage general(w, kBand, QImage::Format_RGB32);
    QImage direct(w, kBand, QImage::Format_RGB32);
    const int dotsPerMeter = int(std::lround(device_->logicalDpiX() / 0.0254));
    for (QImage* image : {&general, &direct}) {
        image->setDotsPerMeterX(dotsPerMeter);
        image->setDotsPerMeterY(dotsPerMeter);
    }
    for (int top = 0; top < height; top += kBand) {
        general.fill(Qt::white);
        direct.fill(Qt::white);
        {
            QPainter p(&general);
            p.translate(0, -top);
            sample->drawContents(&p, QRectF(0, top, w, kBand));
        }
        {
            QPainter p(&direct);
            p.translate(0, -top);
            p.setClipRect(QRectF(0, top, w, kBand));
            paint(&p, rows, 0, rows.size());
        }
        if (general != direct)
            return false;
    }
    return true;
}

} // namespace ReportLayout
