#pragma once
#include <QFont>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTextOption>

#include <optional>

class QPaintDevice;
class QTextDocument;

namespace ReportLayout {

// Heights of plain table rows from their texts alone, without laying out a document: each column's
// font, line width and line height are read once from a laid-out document of sample rows, and a
// cell's height is its line count times the line height. Only rows with the sample rows' tags are
// measured, and only when the samples confirm the model: every sample cell breaks into the same
// lines at the same widths as in the document, and every row's pitch is its tallest cell plus one
// constant for paddings and borders.
class RowHeights {
public:
    // `doc` holds the table (the `index`th top-level one) with `headerRows` header rows followed by
    // the rows `rows`; false when the model does not fit them.
    bool calibrate(QTextDocument* doc, int index, int headerRows, const QStringList& rows,
                   QPaintDevice* device);

    bool ok() const { return ok_; }
    double firstTop() const { return firstTop_; }
    // What a row adds below its tallest cell: paddings and borders up to the next row's text.
    double extra() const { return extra_; }

    // The height of the tallest cell of a row; nullopt when the row is not one the samples vouch for.
    std::optional<double> height(const QString& row);

private:
    static constexpr double kTolerance = 0.01;
    // Line counts kept per column.
    static constexpr qsizetype kKeptTexts = 4096;

    struct Column {
        bool known = false;
        QFont font;
        QTextOption option;
        double width = 0;
        double lineHeight = 0;
        QHash<QString, int> cache;
    };

    int lines(int c, const QString& text, double* natural = nullptr) const;

    QPaintDevice* device_ = nullptr;
    bool ok_ = false;
    QString shape_;
    QList<Column> columns_;
    double firstTop_ = 0;
    double extra_ = 0;
};

} // namespace ReportLayout
