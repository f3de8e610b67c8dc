#include "printer/ui/ReportPreview.h"

#include "common/Dialogs.h"
#include "printer/report/Report.h"
#include "printer/report/ReportRenderer.h"
#include "printer/ui/ReportPresenters.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QToolBar>
#include <QToolButton>

std::unique_ptr<QPrintPreviewDialog> makePreviewWindow(const PreparedReport& report, Dialogs& dialogs,
                                                       QPrinter& printer, QWidget* parent) {
    auto dialog = std::make_unique<QPrintPreviewDialog>(&printer, parent);
    QPrintPreviewDialog* d = dialog.get();
    d->setWindowTitle(QStringLiteral("Náhled - ") + report.name);
    QObject::connect(d, &QPrintPreviewDialog::paintRequested, d,
                     [&report](QPrinter* p) { ReportRenderer::paint(report, p); });
    if (QToolBar* bar = d->findChild<QToolBar*>()) {
        // The tool bar's page number and zoom fields and its overflow button show no caption.
        QComboBox* zoom = bar->findChild<QComboBox*>();
        if (zoom)
            zoom->setAccessibleName(QStringLiteral("měřítko"));
        for (QLineEdit* field : bar->findChildren<QLineEdit*>())
            field->setAccessibleName(zoom && zoom->isAncestorOf(field) ? QStringLiteral("měřítko")
                                                                       : QStringLiteral("stránka"));
        for (QToolButton* button : bar->findChildren<QToolButton*>())
            if (button->inherits("QToolBarExtension"))
                button->setAccessibleName(QStringLiteral("další nástroje"));
        bar->addSeparator();
        QAction* pdf = bar->addAction(QStringLiteral("Export PDF"));
        QObject::connect(pdf, &QAction::triggered, d, [&report, &dialogs, d]() {
            const QString path = QFileDialog::getSaveFileName(d, QStringLiteral("Export do PDF"),
                                                              report.name + QStringLiteral(".pdf"),
                                                              QStringLiteral("PDF (*.pdf)"));
            if (!path.isEmpty() && !ReportRenderer::writePdf(report, path))
                dialogs.showError(QStringLiteral("Soubor nelze zapsat: ") + path, reportCaption());
        });
    }
    return dialog;
}

void showPreviewWindow(const PreparedReport& report, Dialogs& dialogs, QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    if (!report.printerName.isEmpty() && QPrinterInfo::printerInfo(report.printerName).isNull() == false)
        printer.setPrinterName(report.printerName);
    printer.setDocName(report.name);
    printer.setPageOrientation(report.orientation);

    const std::unique_ptr<QPrintPreviewDialog> dialog = makePreviewWindow(report, dialogs, printer, parent);
    dialog->setWindowState(Qt::WindowMaximized);
    dialog->exec();
}
