#include "printer/report/ReportRenderer.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>

#include <memory>

namespace {

std::unique_ptr<QTextDocument> makeDocument(const QString& html, QPaintDevice* device, double width) {
    auto doc = std::make_unique<QTextDocument>();
    doc->documentLayout()->setPaintDevice(device);
    doc->setDocumentMargin(0);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(9);
    doc->setDefaultFont(font);
    doc->setHtml(html);
    doc->setTextWidth(width);
    return doc;
}

QString withPage(QString html, int page, int pages) {
    html.replace(PreparedReport::kPageMarker, QString::number(page));
    html.replace(PreparedReport::kPageCountMarker, QString::number(pages));
    return html;
}

// A PDF string in UTF-16BE hex, so that Czech letters survive.
QByteArray pdfText(const QString& s) {
    QByteArray out = "<FEFF";
    for (QChar c : s)
        out += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return out + '>';
}

// Replaces the document information dictionary by an incremental update (a new object under the
// same number, a new cross-reference section chained to the old one), adding the author and subject
// that QPdfWriter has no setters for.
QByteArray withAuthor(const QByteArray& pdf, const QString& title) {
    static const QRegularExpression trailerRe(QStringLiteral("trailer\\s*<<(.*?)>>\\s*startxref\\s*(\\d+)"),
                                              QRegularExpression::DotMatchesEverythingOption);
    const QString tail = QString::fromLatin1(pdf.right(4096));
    QRegularExpressionMatch m;
    for (auto it = trailerRe.globalMatch(tail); it.hasNext();)
        m = it.next();
    if (!m.hasMatch())
        return pdf;
    const QString dict = m.captured(1);
    const QRegularExpressionMatch info = QRegularExpression(QStringLiteral("/Info\\s+(\\d+)\\s+(\\d+)\\s+R")).match(dict);
    const QRegularExpressionMatch root = QRegularExpression(QStringLiteral("/Root\\s+(\\d+\\s+\\d+\\s+R)")).match(dict);
    const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("/Size\\s+(\\d+)")).match(dict);
    if (!info.hasMatch() || !root.hasMatch() || !size.hasMatch())
        return pdf;
    const QByteArray objNo = info.captured(1).toLatin1();
    QByteArray out = pdf;
    if (!out.endsWith('\n'))
        out += '\n';
    const qsizetype offset = out.size();
    out += objNo + " 0 obj\n<<\n/Title " + pdfText(title) + "\n/Author " + pdfText(ReportRenderer::authorName()) +
           "\n/Subject " + pdfText(QStringLiteral("PDF export ") + ReportRenderer::authorName()) + "\n/Creator " +
           pdfText(ReportRenderer::authorName()) + "\n/Producer " + pdfText(ReportRenderer::authorName()) +
           "\n/CreationDate (D:" + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() +
           "Z)\n>>\nendobj\n";
    const qsizetype xref = out.size();
    out += "xref\n" + objNo + " 1\n" + QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<<\n/Size " + size.captured(1).toLatin1() + "\n/Root " + root.captured(1).toLatin1() + "\n/Info " +
           objNo + " 0 R\n/Prev " + m.captured(2).toLatin1() + "\n>>\nstartxref\n" + QByteArray::number(xref) +
           "\n%%EOF\n";
    return out;
}

} // namespace

QString ReportRenderer::authorName() { return QStringLiteral("Spedice dorva"); }

int ReportRenderer::paint(const PreparedReport& report, QPagedPaintDevice* device) {
    device->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), report.orientation,
                                      QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter));
    const QRectF area = device->pageLayout().paintRectPixels(device->logicalDpiX());
    const double width = area.width();
    const double gap = device->logicalDpiY() * 2.0 / 25.4;  // 2 mm between running parts and the body

    auto header = makeDocument(withPage(report.headerHtml, 99, 99), device, width);
    auto footer = makeDocument(withPage(report.footerHtml, 99, 99), device, width);
    const double headerH = report.headerHtml.trimmed().isEmpty() ? 0 : header->size().height() + gap;
    const double footerH = report.footerHtml.trimmed().isEmpty() ? 0 : footer->size().height() + gap;
    const double bodyH = qMax(area.height() - headerH - footerH, area.height() / 4);

    auto body = makeDocument(report.bodyHtml, device, width);
    body->setPageSize(QSizeF(width, bodyH));
    const int pages = qMax(1, body->pageCount());

    QPainter painter(device);
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            device->newPage();
        if (headerH > 0) {
            auto h = makeDocument(withPage(report.headerHtml, i + 1, pages), device, width);
            h->drawContents(&painter);
        }
        painter.save();
        painter.translate(0, headerH - i * bodyH);
        body->drawContents(&painter, QRectF(0, i * bodyH, width, bodyH));
        painter.restore();
        if (footerH > 0) {
            auto f = makeDocument(withPage(report.footerHtml, i + 1, pages), device, width);
            painter.save();
            painter.translate(0, area.height() - f->size().height());
            f->drawContents(&painter);
            painter.restore();
        }
    }
    painter.end();
    return pages;
}

QByteArray ReportRenderer::pdf(const PreparedReport& report, int* pageCount) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QString title = QTextDocumentFragment::fromHtml(report.title).toPlainText();
    if (title.isEmpty())
        title = report.name;
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(300);
        writer.setCreator(authorName());
        writer.setTitle(title);
        const int pages = paint(report, &writer);
        if (pageCount)
            *pageCount = pages;
    }
    return withAuthor(buffer.data(), title);
}

bool ReportRenderer::writePdf(const PreparedReport& report, const QString& path) {
    const QByteArray bytes = pdf(report);
    QFile::remove(path);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size() && f.flush();
}
