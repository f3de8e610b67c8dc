#include "printer/report/RowHeights.h"

#include "printer/report/HtmlTableSplit.h"
#include "printer/report/ReportDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>

#include <algorithm>

namespace ReportLayout {

bool RowHeights::calibrate(QTextDocument* doc, int index, int headerRows, const QStringList& rows,
                           QPaintDevice* device) {
    device_ = device;
    QTextTable* table = topLevelTable(doc, index);
    if (!table || table->rows() != headerRows + rows.size() || rows.size() < 2)
        return false;
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    const int cols = table->columns();
    columns_ = QList<Column>(cols);
    std::optional<double> extra;
    double previousTop = 0;
    double previousHeight = 0;
    for (int r = 0; r < rows.size(); ++r) {
        QString shape;
        const std::optional<QStringList> cells = plainCells(rows.at(r), &shape);
        if (!cells || cells->size() != cols)
            return false;
        if (r == 0)
            shape_ = shape;
        else if (shape != shape_)
            return false;
        double top = 1e300;
        double height = 0;
        for (int c = 0; c < cols; ++c) {
            const QTextTableCell cell = table->cellAt(headerRows + r, c);
            const QTextBlock block = cell.firstCursorPosition().block();
            if (cell.columnSpan() != 1 || cell.rowSpan() != 1 || block != cell.lastCursorPosition().block() ||
                !block.layout() || block.layout()->lineCount() == 0)
                return false;
            const QRectF rect = layout->blockBoundingRect(block);
            QTextLayout* real = block.layout();
            Column& col = columns_[c];
            const double lineHeight = rect.height() / real->lineCount();
            if (col.lineHeight == 0)
                col.lineHeight = lineHeight;
            else if (qAbs(col.lineHeight - lineHeight) > kTolerance)
                return false;
            if (!col.known && !cells->at(c).isEmpty() && block.begin() != block.end()) {
                col.font = block.begin().fragment().charFormat().font().resolve(doc->defaultFont());
                col.option = real->textOption();
                col.width = real->lineAt(0).width();
                col.known = true;
            }
            if (col.known) {
                double natural = 0;
                if (lines(c, cells->at(c), &natural) != real->lineCount() ||
                    (real->lineCount() == 1 &&
                     qAbs(natural - real->lineAt(0).naturalTextWidth()) > kTolerance))
                    return false;
            }
            top = qMin(top, rect.top());
            height = qMax(height, rect.height());
        }
        if (r == 0) {
            firstTop_ = top;
        } else {
            const double e = top - previousTop - previousHeight;
            if (extra && qAbs(*extra - e) > kTolerance)
                return false;
            extra = e;
        }
        previousTop = top;
        previousHeight = height;
    }
    extra_ = *extra;
    for (const Column& col : columns_) {
        if (col.lineHeight <= 0)
            return false;
    }
    ok_ = true;
    return true;
}

std::optional<double> RowHeights::height(const QString& row) {
    QString shape;
    const std::optional<QStringList> cells = plainCells(row, &shape);
    if (!cells || shape != shape_ || cells->size() != columns_.size())
        return std::nullopt;
    double h = 0;
    for (int c = 0; c < cells->size(); ++c) {
        const QString& text = cells->at(c);
        int n = 1;
        if (!text.isEmpty()) {
            if (!columns_.at(c).known)
                return std::nullopt;
            QHash<QString, int>& cache = columns_[c].cache;
            auto it = cache.constFind(text);
            if (it == cache.constEnd()) {
                // A column of values that hardly recur (numbers) would keep one for every row.
                if (cache.size() >= kKeptTexts)
                    cache.clear();
                it = cache.insert(text, lines(c, text));
            }
            n = it.value();
        }
        h = qMax(h, n * columns_.at(c).lineHeight);
    }
    return h;
}

int RowHeights::lines(int c, const QString& text, double* natural) const {
    const Column& col = columns_.at(c);
    // A cell that does not wrap (white-space: nowrap) is one line unless its text breaks it.
    const QTextOption::WrapMode wrap = col.option.wrapMode();
    if (!natural && (wrap == QTextOption::NoWrap || wrap == QTextOption::ManualWrap) &&
        std::none_of(text.cbegin(), text.cend(), [](QChar ch) {
            return ch == u'\n' || ch == u'\r' || ch.category() == QChar::Separator_Line ||
                   ch.category() == QChar::Separator_Paragraph;
        }))
        return 1;
    QTextLayout tl(text, col.font, device_);
    tl.setTextOption(col.option);
    tl.beginLayout();
    int n = 0;
    for (QTextLine line = tl.createLine(); line.isValid(); line = tl.createLine()) {
        line.setLineWidth(col.width);
        if (n++ == 0 && natural)
            *natural = line.naturalTextWidth();
    }
    tl.endLayout();
    return qMax(1, n);
}

} // namespace ReportLayout
