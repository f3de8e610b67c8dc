#pragma once
#include "printer/report/RowStore.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace ReportLayout {

// A long table of the body cut into its parts, so that every page can be laid out as a small
// document of its own: one document of many thousand rows costs time and memory that grow faster
// than the rows (the HTML parser's nodes, the table layout, the drawing of each page).
struct SplitBody {
    QString start;     // up to and including <body>
    QString before;    // what precedes the table (first page only)
    QString tableOpen; // <table ...>
    QString head;      // <thead>...</thead>, repeated on every page
    std::shared_ptr<RowStore> rows = std::make_shared<RowStore>(); // <tr>...</tr>
    QString after;                                                 // what follows the table (last page only)
    QString end;                                                   // </body></html>
    int tablesBefore = 0;                                          // top-level tables in `before`
};

// Splits the first table with a <thead> and at least minRows plain rows; nullopt when the body has
// no such table or its rows cannot stand alone (nested tables, row spans).
std::optional<SplitBody> splitLongTable(const QString& html, int minRows);

// The cells of a table row as plain text: nullopt when a cell holds markup of its own (then only a
// laid-out document knows the row's height). `shape` receives the row's tags, which decide the
// fonts and paddings of its cells.
std::optional<QStringList> plainCells(const QString& row, QString* shape);

} // namespace ReportLayout
