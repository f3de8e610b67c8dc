#pragma once
#include "core/GridExport.h"

class QMenu;
class QAbstractItemView;
struct Session;

// "Export do Excelu…" (Ctrl+E) and "Export do CSV…" on a grid: the visible columns in their
// on-screen order with their titles (a list: its one column, titled by its model or else by its
// accessible name), the rows in the grid's order, into a file chosen in a save
// dialog (XLSX, or CSV in UTF-8 with BOM or Windows-1250). The file is written in a thread of its
// own with a progress window and "Přerušit"; an interrupted or failed export leaves no file.
namespace GridExportMenu {

using Columns = GridExport::ShownColumns;
using GridExport::RowsFactory;
using GridExport::ThreadRows;

// Puts both items on the grid, into `menu` when the grid has a context menu of its own, else as
// the grid's context menu.
void install(QAbstractItemView& grid, Session& session, QMenu* menu = nullptr, RowsFactory fromDatabase = {});

// The columns the grid shows, in on-screen order.
Columns shownColumns(const QAbstractItemView& grid);

// The export without the save dialog; false when interrupted. Throws Refusal or DbError.
bool exportTo(QAbstractItemView& grid, Session& session, GridExport::Format format, const QString& path);

} // namespace GridExportMenu
