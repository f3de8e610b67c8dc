#pragma once
#include <QString>

#include <functional>

class Dialogs;
class QAction;
class QMainWindow;

// Connects a command of the main window's menu, found by its object name: enables the action,
// marks it wired and runs the handler in guarded() on each trigger. Returns the action; nullptr
// (with a warning) when the menu has no action of that name.
QAction* wireAction(QMainWindow& main, const QString& objectName, Dialogs& dialogs,
                    std::function<void()> handler);
