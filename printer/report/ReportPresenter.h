#pragma once
#include <QString>

class Dialogs;
class QWidget;
class Report;
struct PreparedReport;

// What a job does with a loaded report: "show" it and export it to PDF. A job is written once
// against this interface; the preview and the design mode are two ways of carrying it out.
class ReportPresenter {
public:
    virtual ~ReportPresenter() = default;
    // Shows the report; true when something was shown.
    virtual bool show(Report& report) = 0;
    // Exports the report to a PDF file; true when the file was written.
    virtual bool exportPdf(Report& report, const QString& path) = 0;
};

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
    explicit DesignPresenter(Dialogs& dialogs, QWidget* parent = nullptr) : dialogs_(dialogs), parent_(parent) {}

    bool show(Report& report) override;
    bool exportPdf(Report& report, const QString& path) override;

private:
    Dialogs& dialogs_;
    QWidget* parent_;
};

// The caption of the engine's message boxes.
QString reportCaption();
