#pragma once
#include <QDialog>

class Dialogs;
class QAction;
class QPdfDocument;
class QPdfView;

// The preview of a stored PDF document (an order or an invoice as it was printed): its pages at
// the window's width, print and close. It opens maximised, as the report preview does. The
// document must outlive it.
class PdfPreviewDialog : public QDialog {
    Q_OBJECT
public:
    PdfPreviewDialog(QPdfDocument& document, const QString& title, Dialogs& dialogs,
                     QWidget* parent = nullptr);

    QPdfView* view() const { return view_; }
    QAction* printAction() const { return print_; }
    QAction* closeAction() const { return close_; }

private:
    void print();

    QPdfDocument& document_;
    Dialogs& dialogs_;
    QPdfView* view_ = nullptr;
    QAction* print_ = nullptr;
    QAction* close_ = nullptr;
};

// "fosk /NAHLED <file>": the PDF file in the preview, modal; with a preview folder (FOSK_PREVIEW_TO)
// a copy of it is written there under its own name instead. A file that is missing or no readable
// PDF is refused in an error box. True when the document was shown (or copied).
bool previewPdfFile(const QString& path, Dialogs& dialogs, const QString& previewFolder,
                    QWidget* parent = nullptr);

// The same as the entry of the module "fosk_nahled" that the print program loads for it.
extern "C" bool foskPreviewPdfFile(const QString& path, Dialogs& dialogs, const QString& previewFolder);
