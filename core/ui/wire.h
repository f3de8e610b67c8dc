#pragma once

class QMainWindow;
class QTableView;
struct Session;

// The main window's own commands: "Odblokování dokladů", the column layout items (of the order
// list's grid), "Konec", the settings dialog and the version check.
void wireCore(QMainWindow& main, Session& session, QTableView& orderList);
