/*
 * Shows a PDF file in a modal window and prints it page by page as images. previewPdfFile() loads
 * and checks the document first, then either copies the file to the preview folder or runs the
 * dialog on the loaded document. The dialog and its view work on that one document by reference,
 * and print() renders from it again at the printer's size instead of reusing what is on screen.
 */
#include "printer/ui/PdfPreview.h"

#include "common/Dialogs.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPrintDialog>
#include <QPrinter>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
const QString kCaption = QStringLiteral("Náhled dokumentu");
}

PdfPreviewDialog::PdfPreviewDialog(QPdfDocument& document, const QString& title, Dialogs& dialogs,
                                   QWidget* parent)
    : QDialog(parent), document_(document), dialogs_(dialogs) {
    setObjectName(QStringLiteral("PdfNahled"));
    setWindowTitle(title);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setAccessibleName(QStringLiteral("nástroje náhledu"));
    print_ = bar->addAction(QStringLiteral("Tisk"));
    print_->setObjectName(QStringLiteral("Tisk"));
    close_ = bar->addAction(QStringLiteral("Zavřít"));
    close_->setObjectName(QStringLiteral("Zavrit"));
    layout->addWidget(bar);
    view_ = new QPdfView(this);
    view_->setObjectName(QStringLiteral("PdfView1"));
    view_->setAccessibleName(QStringLiteral("stránky dokumentu"));
    // The view gets a pointer to the caller's document, which therefore has to stay alive as long
    // as the dialog.
    view_->setDocument(&document_);
    view_->setPageMode(QPdfView::PageMode::MultiPage);
    view_->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    layout->addWidget(view_, 1);
    connect(print_, &QAction::triggered, this, &PdfPreviewDialog::print);
    connect(close_, &QAction::triggered, this, &QDialog::accept);
    setWindowState(windowState() | Qt::WindowMaximized);
}

void PdfPreviewDialog::print() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(windowTitle());
    // Presets the dialog's page fields to the whole document.
    printer.setFromTo(1, document_.pageCount());
    QPrintDialog ask(&printer, this);
    if (ask.exec() != QDialog::Accepted)
        return;
    int first = 1;
    int last = document_.pageCount();
    // The typed range is cut to the document: 3 to 50 in a document of 10 pages prints 3 to 10.
    // Without a range, all pages are printed.
    if (printer.printRange() == QPrinter::PageRange) {
        first = qMax(1, printer.fromPage());
        last = qMin(last, printer.toPage());
    }
    QPainter painter;
    // begin() already opens the first sheet, so the loop calls newPage() from the second page on;
    // calling it for the first too would put out a blank sheet.
    if (!painter.begin(&printer)) {
        dialogs_.showError(QStringLiteral("Dokument nelze vytisknout na tiskárně ") + printer.printerName() +
                               u'.',
                           kCaption);
        return;
    }
    for (int page = first; page <= last; ++page) {
        if (page > first)
            printer.newPage();
        // The page as an image of the printer's resolution, fitted into the printable area.
        const QRect area = painter.viewport();
        // Printer pages count from 1, those of QPdfDocument from 0.
        const QSizeF points = document_.pagePointSize(page - 1);
        // The smaller ratio decides, so nothing is cut off or distorted: a page of 595 x 842
        // points in an area of 4760 x 6800 pixels grows 8 times to 4760 x 6736.
        const QSize pixels = points.scaled(area.size(), Qt::KeepAspectRatio).toSize();
        painter.drawImage(QRect(area.topLeft(), pixels), document_.render(page - 1, pixels));
    }
    painter.end();
}

bool previewPdfFile(const QString& path, Dialogs& dialogs, const QString& previewFolder, QWidget* parent) {
    QPdfDocument document;
    // Checked in this order so that pageCount() is asked of a loaded document; one without pages
    // is refused too, as there would be nothing to show.
    if (!QFileInfo(path).isFile() || document.load(path) != QPdfDocument::Error::None ||
        document.pageCount() < 1) {
        dialogs.showError(QStringLiteral("Dokument nelze zobrazit: ") + QDir::toNativeSeparators(path) +
                              QStringLiteral("\rSoubor chybí nebo není dokumentem PDF."),
                          kCaption);
        return false;
    }
    if (!previewFolder.isEmpty()) {
        QDir().mkpath(previewFolder);
        const QString copy = QDir(previewFolder).filePath(QFileInfo(path).fileName());
        // QFile::copy() does not overwrite, so a copy left from an earlier run has to go first.
        QFile::remove(copy);
        if (!QFile::copy(path, copy)) {
            dialogs.showError(QStringLiteral("Soubor nelze zapsat: ") + copy, kCaption);
            return false;
        }
        return true;
    }
    // Declared after the document, the dialog is destroyed before it.
    PdfPreviewDialog preview(document, QFileInfo(path).fileName(), dialogs, parent);
    preview.exec();
    return true;
}

bool foskPreviewPdfFile(const QString& path, Dialogs& dialogs, const QString& previewFolder) {
    return previewPdfFile(path, dialogs, previewFolder);
}
