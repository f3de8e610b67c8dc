#include "printer/ui/ReportPreview.h"

#include "common/Dialogs.h"
#include "printer/report/Report.h"
#include "printer/report/ReportRenderer.h"
#include "printer/ui/ReportPresenters.h"

#include <QAction>
#include <QFileDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QToolBar>

void showPreviewWindow(const PreparedReport& report, Dialogs& dialogs, QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    if (!report.printerName.isEmpty() && QPrinterInfo::printerInfo(report.printerName).isNull() == false)
        printer.setPrinterName(report.printerName);
    printer.setDocName(report.name);
    printer.setPageOrientation(report.orientation);

    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Náhled - ") + report.name);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&report](QPrinter* p) { ReportRenderer::paint(report, p); });
    if (QToolBar* bar = dialog.findChild<QToolBar*>()) {
        bar->addSeparator();
        QAction* pdf = bar->addAction(QStringLiteral("Export PDF"));
        QObject::connect(pdf, &QAction::triggered, &dialog, [&]() {
            const QString path = QFileDialog::getSaveFileName(&dialog, QStringLiteral("Export do PDF"),
                                                              report.name + QStringLiteral(".pdf"),
                                                              QStringLiteral("PDF (*.pdf)"));
            if (!path.isEmpty() && !ReportRenderer::writePdf(report, path))
                dialogs.showError(QStringLiteral("Soubor nelze zapsat: ") + path, reportCaption());
        });
    }
    dialog.setWindowState(Qt::WindowMaximized);
    dialog.exec();
}
