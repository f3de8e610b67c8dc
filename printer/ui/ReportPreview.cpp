#include "printer/ui/ReportPreview.h"

#include "common/Dialogs.h"
#include "printer/report/Report.h"
#include "printer/report/ReportRenderer.h"
#include "printer/ui/ReportPresenters.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPrintPreviewWidget>
#include <QPrinterInfo>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>

void setUpPrinter(QPrinter& printer, const PreparedReport& report) {
    if (!report.printerName.isEmpty() && !QPrinterInfo::printerInfo(report.printerName).isNull())
        printer.setPrinterName(report.printerName);
    printer.setResolution(ReportRenderer::kResolution);
    printer.setDocName(report.name);
    printer.setPageOrientation(report.orientation);
}

ReportPreviewDialog::ReportPreviewDialog(const PreparedReport& report, QPrinter& printer, Dialogs& dialogs,
                                         QWidget* parent)
    : QPrintPreviewDialog(&printer, parent) {
    setWindowTitle(QStringLiteral("Náhled - ") + report.name);
    preview_ = findChild<QPrintPreviewWidget*>();
    if (preview_)
        preview_->setZoomMode(QPrintPreviewWidget::FitToWidth);
    connect(this, &QPrintPreviewDialog::paintRequested, this,
            [&report](QPrinter* p) { ReportRenderer::paint(report, p); });
    if (QToolBar* bar = findChild<QToolBar*>()) {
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
        connect(pdf, &QAction::triggered, this, [this, &report, &dialogs]() {
            const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Export do PDF"),
                                                              report.name + QStringLiteral(".pdf"),
                                                              QStringLiteral("PDF (*.pdf)"));
            if (!path.isEmpty() && !ReportRenderer::writePdf(report, path))
                dialogs.showError(QStringLiteral("Soubor nelze zapsat: ") + path, reportCaption());
        });
    }
    // Large from the start: the whole screen, also where a window manager ignores the maximised
    // state of a dialog.
    if (QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    setWindowState(windowState() | Qt::WindowMaximized);
}

std::unique_ptr<QPrintPreviewDialog> makePreviewWindow(const PreparedReport& report, Dialogs& dialogs,
                                                       QPrinter& printer, QWidget* parent) {
    return std::make_unique<ReportPreviewDialog>(report, printer, dialogs, parent);
}

void showPreviewWindow(const PreparedReport& report, Dialogs& dialogs, QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer, report);
    ReportPreviewDialog dialog(report, printer, dialogs, parent);
    const CursorSuspension arrow;
    dialog.exec();
}

CursorSuspension::CursorSuspension() {
    if (QGuiApplication::overrideCursor()) {
        QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
        suspended_ = true;
    }
}

CursorSuspension::~CursorSuspension() {
    if (suspended_)
        QGuiApplication::restoreOverrideCursor();
}
