#pragma once

class QMainWindow;

// The main window's menu: every command with its object name and caption, all disabled until a
// subsystem's wiring (wireAction) enables and connects it.
void buildMainMenu(QMainWindow& main);
