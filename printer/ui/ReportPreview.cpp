#include "printer/ui/ReportPreview.h"

#include "common/Db.h"
#include "common/Dialogs.h"
#include "common/ui/CzechFileDialog.h"
#include "printer/report/Report.h"
#include "printer/report/ReportRenderer.h"
#include "printer/ui/PageView.h"
#include "printer/ui/ReportPresenters.h"

#include <QAction>
#include <QGuiApplication>
#include <QIntValidator>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

void setUpPrinter(QPrinter& printer, const PreparedReport& report) {
    if (!report.printerName.isEmpty() && !QPrinterInfo::printerInfo(report.printerName).isNull())
        printer.setPrinterName(report.printerName);
    printer.setResolution(ReportRenderer::kResolution);
    printer.setDocName(report.name);
    printer.setPageOrientation(report.orientation);
}

ReportPreviewDialog::ReportPreviewDialog(const PreparedReport& report, QPrinter& printer, Dialogs& dialogs,
                                         QWidget* parent)
    : ReportPreviewDialog(report, &printer, dialogs, parent) {}

ReportPreviewDialog::ReportPreviewDialog(const PreparedReport& report, Dialogs& dialogs, QWidget* parent)
    : ReportPreviewDialog(report, nullptr, dialogs, parent) {}

ReportPreviewDialog::ReportPreviewDialog(const PreparedReport& report, QPrinter* printer, Dialogs& dialogs,
                                         QWidget* parent)
    : QDialog(parent), report_(report), printer_(printer), dialogs_(dialogs), pages_(report) {
    setWindowTitle(QStringLiteral("Náhled - ") + report.name);
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    bar_ = new QToolBar(this);
    bar_->setAccessibleName(QStringLiteral("nástroje náhledu"));
    bar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    view_ = new PageView(pages_, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar_);
    layout->addWidget(view_, 1);

    auto add = [this](const QString& text, auto slot) {
        QAction* a = bar_->addAction(text);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    add(QStringLiteral("První strana"), [this]() { view_->showPage(0); });
    add(QStringLiteral("Předchozí strana"), [this]() { view_->showPage(view_->currentPage() - 1); });
    pageField_ = new QLineEdit(bar_);
    pageField_->setAccessibleName(QStringLiteral("stránka"));
    pageField_->setAlignment(Qt::AlignCenter);
    pageField_->setFixedWidth(pageField_->fontMetrics().horizontalAdvance(QStringLiteral("00000 / 00000")) +
                              16);
    bar_->addWidget(pageField_);
    connect(pageField_, &QLineEdit::returnPressed, this, &ReportPreviewDialog::goToTypedPage);
    connect(pageField_, &QLineEdit::editingFinished, this, [this]() { showCurrent(view_->currentPage()); });
    add(QStringLiteral("Další strana"), [this]() { view_->showPage(view_->currentPage() + 1); });
    add(QStringLiteral("Poslední strana"), [this]() {
        if (fitAll())
            view_->showPage(pages_.pageCount() - 1);
    });
    bar_->addSeparator();
    auto zoom = [this](auto change) {
        return [this, change]() {
            change(view_->zoom(), view_->factor());
            view_->applyZoom();
        };
    };
    add(QStringLiteral("Přizpůsobit šířku"), zoom([](PreviewZoom& z, double) { z.fitWidth(); }));
    add(QStringLiteral("Přizpůsobit stranu"), zoom([](PreviewZoom& z, double) { z.fitPage(); }));
    const auto larger = zoom([](PreviewZoom& z, double f) { z.zoomIn(f); });
    const auto smaller = zoom([](PreviewZoom& z, double f) { z.zoomOut(f); });
    add(QStringLiteral("Zvětšit"), larger);
    add(QStringLiteral("Zmenšit"), smaller);
    connect(view_, &PageView::zoomRequested, this, [larger, smaller](bool up) { up ? larger() : smaller(); });
    bar_->addSeparator();
    add(QStringLiteral("Tisk"), &ReportPreviewDialog::print);
    add(QStringLiteral("Nastavení strany"), &ReportPreviewDialog::pageSetUp);
    bar_->addSeparator();
    add(QStringLiteral("Export PDF"), &ReportPreviewDialog::exportPdf);
    bar_->addSeparator();
    add(QStringLiteral("Zavřít"), &QDialog::reject);
    for (QToolButton* button : bar_->findChildren<QToolButton*>())
        if (button->inherits("QToolBarExtension"))
            button->setAccessibleName(QStringLiteral("další nástroje"));

    connect(view_, &PageView::currentPageChanged, this, &ReportPreviewDialog::showCurrent);
    showCurrent(0);
    fitter_ = new QTimer(this);
    connect(fitter_, &QTimer::timeout, this, &ReportPreviewDialog::fitStep);
    // The rest is fitted once the first page is on the screen.
    connect(view_, &PageView::painted, this, [this]() {
        if (!pages_.complete() && !fitter_->isActive())
            fitter_->start(0);
    });
    view_->setFocus();
    // Large from the start: the whole screen, also where a window manager ignores the maximised
    // state of a dialog.
    if (QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    setWindowState(windowState() | Qt::WindowMaximized);
}

ReportPreviewDialog::~ReportPreviewDialog() = default;

// Setting a printer up asks the print system for its printers: not before the first page shows.
QPrinter& ReportPreviewDialog::printer() {
    if (!printer_) {
        ownPrinter_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        setUpPrinter(*ownPrinter_, report_);
        printer_ = ownPrinter_.get();
    }
    return *printer_;
}

QAction* ReportPreviewDialog::action(const QString& text) const {
    for (QAction* a : bar_->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

void ReportPreviewDialog::showCurrent(int index) {
    if (!pageField_->hasFocus())
        pageField_->setText(pageFieldText(index + 1, pages_.complete() ? pages_.pageCount() : 0));
}

void ReportPreviewDialog::fitStep() {
    // Short steps, so that the window answers the user in between.
    if (pages_.fitMore(40))
        fitter_->stop();
    if (failed())
        return;
    view_->pagesChanged();
    showCurrent(view_->currentPage());
}

bool ReportPreviewDialog::fitAll() {
    if (pages_.complete())
        return true;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    while (!pages_.fitMore(1000)) {
    }
    QGuiApplication::restoreOverrideCursor();
    fitStep();
    return pages_.failure().isEmpty();
}

// A report shown in part would show wrong totals: the window does not stay.
bool ReportPreviewDialog::failed() {
    if (pages_.failure().isEmpty())
        return false;
    fitter_->stop();
    dialogs_.showError(pages_.failure(), reportCaption());
    reject();
    return true;
}

void ReportPreviewDialog::goToTypedPage() {
    if (!fitAll())
        return;
    const int page = pageFromField(pageField_->text(), pages_.pageCount());
    view_->setFocus();
    if (page > 0)
        view_->showPage(page - 1);
    showCurrent(view_->currentPage());
}

bool ReportPreviewDialog::exportTo(const QString& path) {
    try {
        if (ReportRenderer::writePdf(report_, path))
            return true;
    } catch (const DbError& e) {
        dialogs_.showError(QStringLiteral("Sestavu se nepodařilo načíst celou, PDF se nezapíše.\r") +
                               e.text(),
                           reportCaption());
        return false;
    }
    dialogs_.showError(QStringLiteral("Soubor nelze zapsat: ") + path, reportCaption());
    return false;
}

void ReportPreviewDialog::exportPdf() {
    const QString path =
        CzechFileDialog::saveFileName(this, QStringLiteral("Export do PDF"),
                                      report_.name + QStringLiteral(".pdf"), QStringLiteral("PDF (*.pdf)"));
    if (!path.isEmpty())
        exportTo(path);
}

void ReportPreviewDialog::printRange(int first, int last) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    PreviewPages::paintRange(report_, &printer(), first, last);
    QGuiApplication::restoreOverrideCursor();
}

void ReportPreviewDialog::print() {
    if (!fitAll())
        return;
    const int pages = pages_.pageCount();
    QPrintDialog dialog(&printer(), this);
    dialog.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintCurrentPage |
                      QAbstractPrintDialog::PrintShowPageSize);
    dialog.setMinMax(1, pages);
    if (dialog.exec() != QDialog::Accepted)
        return;
    switch (printer().printRange()) {
    case QPrinter::PageRange:
        printRange(printer().fromPage(), printer().toPage());
        break;
    case QPrinter::CurrentPage:
        printRange(view_->currentPage() + 1, view_->currentPage() + 1);
        break;
    default:
        printRange(1, pages);
    }
}

void ReportPreviewDialog::pageSetUp() {
    QPageSetupDialog dialog(&printer(), this);
    dialog.exec();
}

std::unique_ptr<ReportPreviewDialog> makePreviewWindow(const PreparedReport& report, Dialogs& dialogs,
                                                       QPrinter& printer, QWidget* parent) {
    return std::make_unique<ReportPreviewDialog>(report, printer, dialogs, parent);
}

void showPreviewWindow(const PreparedReport& report, Dialogs& dialogs, QWidget* parent) {
    ReportPreviewDialog dialog(report, dialogs, parent);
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
