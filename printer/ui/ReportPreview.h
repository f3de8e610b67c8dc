#pragma once

class Dialogs;
class QWidget;
struct PreparedReport;

// The modal, maximised preview: print, zoom, page navigation, page set-up and a PDF export.
// The printer is the one the report names, else the system's default printer.
void showPreviewWindow(const PreparedReport& report, Dialogs& dialogs, QWidget* parent);
