#include "printer/ui/ReportPresenters.h"

#include "common/Dialogs.h"
#include "printer/report/Report.h"
#include "printer/report/ReportRenderer.h"
#include "printer/ui/ReportDesigner.h"
#include "printer/ui/ReportPreview.h"

#include <QDir>

QString reportCaption() {
    return QStringLiteral("Sestava");
}

PreviewPresenter::PreviewPresenter(Dialogs& dialogs, QWidget* parent)
    : dialogs_(dialogs), parent_(parent), previewFolder_(qEnvironmentVariable("FOSK_PREVIEW_TO")) {}

bool PreviewPresenter::prepared(Report& report, PreparedReport* out) {
    QString error;
    std::optional<PreparedReport> p = report.prepare(&error);
    if (!p) {
        dialogs_.showError(error, reportCaption());
        return false;
    }
    *out = std::move(*p);
    return true;
}

bool PreviewPresenter::show(Report& report) {
    PreparedReport p;
    if (!prepared(report, &p))
        return false;
    if (!previewFolder_.isEmpty()) {
        QDir().mkpath(previewFolder_);
        const QString path = QDir(previewFolder_).filePath(p.name + QStringLiteral(".pdf"));
        if (!ReportRenderer::writePdf(p, path)) {
            dialogs_.showError(QStringLiteral("Soubor nelze zapsat: ") + path, reportCaption());
            return false;
        }
        return true;
    }
    showPreviewWindow(p, dialogs_, parent_);
    return true;
}

bool PreviewPresenter::exportPdf(Report& report, const QString& path) {
    PreparedReport p;
    if (!prepared(report, &p))
        return false;
    if (!ReportRenderer::writePdf(p, path)) {
        dialogs_.showError(QStringLiteral("Soubor nelze zapsat: ") + path, reportCaption());
        return false;
    }
    return true;
}

bool DesignPresenter::show(Report& report) {
    ReportDesigner designer(report, dialogs_, parent_);
    const CursorSuspension arrow; // the designer waits for the user
    designer.exec();
    return true;
}

bool DesignPresenter::exportPdf(Report& report, const QString&) {
    show(report);
    return false;
}
