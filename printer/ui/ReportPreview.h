#pragma once
#include "printer/report/PreviewPages.h"

#include <QDialog>

#include <memory>

class Dialogs;
class PageView;
class QAction;
class QLineEdit;
class QPrinter;
class QTimer;
class QToolBar;
class QWidget;
struct PreparedReport;

// The printer a report is printed on: the one the report names, else the system's default printer,
// at the resolution of the PDF export, so that it paginates exactly as the PDF does.
void setUpPrinter(QPrinter& printer, const PreparedReport& report);

// The preview window of a report: its pages as the PDF has them, painted as they come into sight;
// page navigation with the page number field "n / N", zoom (fit width, fit page, larger, smaller),
// print of all pages or a range, page set-up, a PDF export and close. It opens maximised at the
// width of the page ("fit width"). The report, dialogs and printer must outlive it; without a printer
// given, the window sets one up for the report when it is first needed.
class ReportPreviewDialog : public QDialog {
    Q_OBJECT
public:
    ReportPreviewDialog(const PreparedReport& report, QPrinter& printer, Dialogs& dialogs,
                        QWidget* parent = nullptr);
    ReportPreviewDialog(const PreparedReport& report, Dialogs& dialogs, QWidget* parent = nullptr);
    ~ReportPreviewDialog() override;

    PageView* pageView() const { return view_; }
    PreviewPages& pages() { return pages_; }
    QToolBar* toolBar() const { return bar_; }
    QLineEdit* pageField() const { return pageField_; }
    // The tool bar's command of that caption.
    QAction* action(const QString& text) const;

    // Writes the report's PDF; an error box when the file cannot be written.
    bool exportTo(const QString& path);
    // Prints the pages `first` to `last` (1-based) on the printer.
    void printRange(int first, int last);

private:
    ReportPreviewDialog(const PreparedReport& report, QPrinter* printer, Dialogs& dialogs, QWidget* parent);
    QPrinter& printer();
    void exportPdf();
    void print();
    void pageSetUp();
    void showCurrent(int index);
    void goToTypedPage();
    // Fits the pages not fitted yet, a step at a time while the window waits for the user.
    void fitStep();
    // Fits every page now (the last page, a typed page further on, print); false when the rows of
    // a list could not be read (the window is then closed).
    bool fitAll();
    // When the rows of a list could not be read: says why and closes the window.
    bool failed();

    const PreparedReport& report_;
    QPrinter* printer_;
    std::unique_ptr<QPrinter> ownPrinter_;
    Dialogs& dialogs_;
    PreviewPages pages_;
    QToolBar* bar_ = nullptr;
    PageView* view_ = nullptr;
    QLineEdit* pageField_ = nullptr;
    QTimer* fitter_ = nullptr;
};

std::unique_ptr<ReportPreviewDialog> makePreviewWindow(const PreparedReport& report, Dialogs& dialogs,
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
