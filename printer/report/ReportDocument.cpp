#include "printer/report/ReportDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

namespace ReportLayout {

// A document laid out once: the page size is set before the HTML, so that the text is not laid
// out first at another width and then again.
std::unique_ptr<QTextDocument> makeDocument(const QString& html, QPaintDevice* device, double width,
                                            double pageHeight,
                                            const std::function<void(QTextDocument*)>& adjust) {
    auto doc = std::make_unique<QTextDocument>();
    doc->setUndoRedoEnabled(false);
    doc->documentLayout()->setPaintDevice(device);
    doc->setDocumentMargin(0);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(9);
    doc->setDefaultFont(font);
    const QSizeF pageSize = pageHeight > 0 ? QSizeF(width, pageHeight) : QSizeF(width, -1);
    // An empty page size keeps the layout from running while the HTML is read and adjusted.
    doc->setPageSize(adjust ? QSizeF(0, 0) : pageSize);
    doc->setHtml(html);
    if (adjust) {
        adjust(doc.get());
        doc->setPageSize(pageSize);
    }
    return doc;
}

QString withPage(QString html, int page, int pages) {
    html.replace(PreparedReport::kPageMarker, QString::number(page));
    html.replace(PreparedReport::kPageCountMarker, pages > 0 ? QString::number(pages) : QStringLiteral("…"));
    return html;
}

QTextTable* topLevelTable(QTextDocument* doc, int index) {
    int i = 0;
    for (QTextFrame* f : doc->rootFrame()->childFrames()) {
        if (auto* t = qobject_cast<QTextTable*>(f)) {
            if (i++ == index)
                return t;
        }
    }
    return nullptr;
}

} // namespace ReportLayout
