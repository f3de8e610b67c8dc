#pragma once

class QAction;
class QMainWindow;

// The commands of the menu that the main window itself uses besides their wiring.
struct MainMenu {
    QAction* opravaDokladu = nullptr; // "Oprava dokladu": a double click or Enter on the list
    QAction* opravaNCPC = nullptr;    // "Oprava NC, PC": enabled by the current order
};

// The main window's menu: every command with its object name and caption, all disabled until a
// subsystem's wiring (wireAction) enables and connects it.
MainMenu buildMainMenu(QMainWindow& main);
