#pragma once

class OrderListHost;
class QMainWindow;
struct Session;

// The main window's own commands: "Odblokování dokladů", the column layout items, "Konec",
// the settings dialog and the version check.
void wireCore(QMainWindow& main, Session& session, OrderListHost& list);
