#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>

class Db;

// A grid's rows written into a spreadsheet file: XLSX (libxlsxwriter, constant memory) or CSV
// (";" separated, decimal comma, UTF-8 with BOM or Windows-1250). No widgets: the rows come from
// a Rows source, read once from the first row to the last, in the thread that writes.
namespace GridExport {

enum class Kind {
    Text,   // a text cell, as it stands (an IČO or a variable symbol keeps its leading zeros)
    Amount, // a number with two decimals and digit groups, summed under the rows
    Date,   // a date, d.m.yyyy
};

struct Column {
    QString title;
    Kind kind = Kind::Text;
};

enum class Format { Xlsx, CsvUtf8, CsvCp1250 };

// A cell as the writers take it: zero-terminated UTF-8 text of `size` bytes; in an amount column
// a decimal text with a point ("-1234.5"), in a date column "yyyy-mm-dd", and any other text
// there is written as a text. No data, or none of it, leaves the cell empty.
struct Cell {
    const char* data = nullptr;
    qsizetype size = 0;
};

class Rows {
public:
    virtual ~Rows() = default;
    virtual QList<Column> columns() const = 0;
    // The next row's values in column order; false after the last row. An amount is a number,
    // a decimal text ("1234.5") or a Czech amount ("1 234,50"); a date a QDate, QDateTime or
    // "d.m.yyyy"; an empty or null value leaves the cell empty. May throw DbError.
    virtual bool next(QVariantList& row) = 0;
    // The next row as cells in column order, valid until the next call; false after the last
    // row. This one converts the values of next(); a source that reads texts passes them on.
    virtual bool nextCells(QList<Cell>& cells);
    // How many rows there will be, -1 when unknown (for the progress only).
    virtual qint64 count() { return -1; }

private:
    QList<Column> kinds_;
    QVariantList values_;
    QByteArray texts_;
    QList<qsizetype> offsets_, sizes_;
};

// Rows held in memory.
class TableRows : public Rows {
public:
    TableRows(QList<Column> columns, QList<QVariantList> rows)
        : columns_(std::move(columns)), rows_(std::move(rows)) {}
    QList<Column> columns() const override { return columns_; }
    bool next(QVariantList& row) override;
    qint64 count() override { return rows_.size(); }

private:
    QList<Column> columns_;
    QList<QVariantList> rows_;
    qsizetype at_ = 0;
};

// Rows of cell texts as a grid shows them; a column whose every filled cell is a Czech amount
// with two decimals ("1 234,50") becomes an amount column, one whose every filled cell is a
// date ("4.1.2027") a date column, any other a text column.
std::unique_ptr<Rows> fromTexts(const QStringList& titles, const QList<QStringList>& rows);

// A grid's columns to export: model columns in on-screen order, with their titles.
struct ShownColumns {
    QList<int> columns;
    QStringList titles;
};
// Rows read from the database in the export's thread, over that thread's own connection (a paged
// list whose model holds only what was scrolled to): the factory runs in the window's thread and
// copies what the rows need; what it returns runs in the export's thread.
using ThreadRows = std::function<std::unique_ptr<Rows>(Db& threadDb)>;
using RowsFactory = std::function<ThreadRows(const ShownColumns& columns)>;

// Shared between the writer and the window that shows its progress.
struct Progress {
    std::atomic<qint64> done{0};
    std::atomic<qint64> total{-1};
    std::atomic<bool> cancel{false};
};

// Writes the rows into `path`: under a temporary name in the same folder, renamed over `path`
// only when complete. False when cancelled through `progress`: then nothing is left but what
// `path` was before. Throws Refusal (the file cannot be written, a text Windows-1250 lacks, too
// many rows for a sheet) or the source's DbError, leaving nothing behind either.
bool write(Format format, const QString& path, const QString& sheetTitle, Rows& rows,
           Progress* progress = nullptr);

// The sheet's name from a window title: without []:*?/\, at most 31 characters, "List1" when
// nothing is left.
QString sheetName(const QString& title);

// The file name's extension and the save dialog's filter of each format.
QString suffix(Format format);
QString filterText(Format format);
// The format of a file name chosen in the save dialog with `chosen` as its type: a typed
// extension decides (".xlsx" an XLSX file, ".csv" a CSV file, UTF-8 unless Windows-1250 was chosen).
Format formatFor(const QString& path, Format chosen);

} // namespace GridExport
