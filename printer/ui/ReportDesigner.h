#pragma once
#include <QDialog>
#include <QTimer>

class Dialogs;
class QLabel;
class QPlainTextEdit;
class QTextBrowser;
class Report;

// The template editor of design mode: the template's text on the left, a live preview with the
// job's data on the right, and a button that saves the template file.
class ReportDesigner : public QDialog {
    Q_OBJECT
public:
    ReportDesigner(Report& report, Dialogs& dialogs, QWidget* parent = nullptr);

    QPlainTextEdit* editor() const { return editor_; }
    QTextBrowser* preview() const { return preview_; }
    QLabel* status() const { return status_; }
    // Writes the edited text to the template file and takes it into the report.
    bool save();
    void refresh();
    // Esc, the close box or "Zavřít": with the text changed and not saved, only after "Zahodit
    // rozepsané změny?" is answered Yes.
    void reject() override;

private:
    Report& report_;
    Dialogs& dialogs_;
    QPlainTextEdit* editor_;
    QTextBrowser* preview_;
    QLabel* status_;
    QTimer timer_;
};
