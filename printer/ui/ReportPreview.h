#pragma once
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <memory>

class Dialogs;
class QPrintPreviewWidget;
class QWidget;
struct PreparedReport;

// The printer a report is previewed and printed on: the one the report names, else the system's
// default printer, at the resolution of the PDF export, so that the preview lays out and
// paginates exactly as the PDF does.
void setUpPrinter(QPrinter& printer, const PreparedReport& report);

// The preview window of a report on the printer: print, zoom, page navigation, page set-up and a
// PDF export. It opens maximised at the width of the page ("fit width"). The report, dialogs and
// printer must outlive it.
class ReportPreviewDialog : public QPrintPreviewDialog {
public:
    ReportPreviewDialog(const PreparedReport& report, QPrinter& printer, Dialogs& dialogs,
                        QWidget* parent = nullptr);

    QPrintPreviewWidget* previewWidget() const { return preview_; }

private:
    QPrintPreviewWidget* preview_ = nullptr;
};

std::unique_ptr<QPrintPreviewDialog> makePreviewWindow(const PreparedReport& report, Dialogs& dialogs,
                                                       QPrinter& printer, QWidget* parent);

// The modal preview of a report; the busy cursor is suspended while it is open.
void showPreviewWindow(const PreparedReport& report, Dialogs& dialogs, QWidget* parent);

// While it lives, the normal arrow stands over any busy cursor (a modal window waits for the user).
class CursorSuspension {
public:
    CursorSuspension();
    ~CursorSuspension();
    CursorSuspension(const CursorSuspension&) = delete;
    CursorSuspension& operator=(const CursorSuspension&) = delete;

private:
    bool suspended_ = false;
};
