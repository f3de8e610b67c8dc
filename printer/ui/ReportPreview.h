#pragma once
#include <memory>

class Dialogs;
class QPrintPreviewDialog;
class QPrinter;
class QWidget;
struct PreparedReport;

// The preview window of a report on the printer: print, zoom, page navigation, page set-up and a
// PDF export. The report, dialogs and printer must outlive it.
std::unique_ptr<QPrintPreviewDialog> makePreviewWindow(const PreparedReport& report, Dialogs& dialogs,
                                                       QPrinter& printer, QWidget* parent);

// The modal, maximised preview. The printer is the one the report names, else the system's
// default printer.
void showPreviewWindow(const PreparedReport& report, Dialogs& dialogs, QWidget* parent);
