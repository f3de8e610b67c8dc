#pragma once
#include "printer/report/ReportPresenter.h"

class Dialogs;
class QWidget;
struct PreparedReport;

// Prepares the report and, when that succeeded, previews it (modal, maximised) or writes the PDF.
// A report that cannot be prepared is reported in an error box and nothing is shown or written.
// With the environment variable FOSK_PREVIEW_TO set to a folder, a preview writes its pages to
// "<folder>/<template>.pdf" instead of opening a window.
class PreviewPresenter : public ReportPresenter {
public:
    explicit PreviewPresenter(Dialogs& dialogs, QWidget* parent = nullptr);

    bool show(Report& report) override;
    bool exportPdf(Report& report, const QString& path) override;

    const QString& previewFolder() const { return previewFolder_; }
    void setPreviewFolder(const QString& folder) { previewFolder_ = folder; }

private:
    bool prepared(Report& report, PreparedReport* out);

    Dialogs& dialogs_;
    QWidget* parent_;
    QString previewFolder_;
};

// Design mode: "show" opens the template in the editor; the export opens it again and writes no PDF.
class DesignPresenter : public ReportPresenter {
public:
    explicit DesignPresenter(Dialogs& dialogs, QWidget* parent = nullptr)
        : dialogs_(dialogs), parent_(parent) {}

    bool show(Report& report) override;
    bool exportPdf(Report& report, const QString& path) override;

private:
    Dialogs& dialogs_;
    QWidget* parent_;
};

// The caption of the engine's message boxes.
QString reportCaption();
