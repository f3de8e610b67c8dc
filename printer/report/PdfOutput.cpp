#include "printer/report/PdfOutput.h"

#include "printer/report/ReportRenderer.h"

#include <QBuffer>
#include <QDateTime>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextDocumentFragment>

namespace ReportLayout {

namespace {

// A PDF string in UTF-16BE hex, so that Czech letters survive.
QByteArray pdfText(const QString& s) {
    QByteArray out = "<FEFF";
    for (QChar c : s)
        out += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return out + '>';
}

// The incremental update that replaces the document information dictionary (a new object under
// the same number, a new cross-reference section chained to the old one), adding the author and
// subject that QPdfWriter has no setters for. `tail` is the end of the PDF and `size` its length;
// empty when the trailer is not found.
QByteArray authorUpdate(const QByteArray& tail, qsizetype size, const QString& title,
                        const QDateTime& created) {
    static const QRegularExpression trailerRe(QStringLiteral("trailer\\s*<<(.*?)>>\\s*startxref\\s*(\\d+)"),
                                              QRegularExpression::DotMatchesEverythingOption);
    QRegularExpressionMatch m;
    for (auto it = trailerRe.globalMatch(QString::fromLatin1(tail)); it.hasNext();)
        m = it.next();
    if (!m.hasMatch())
        return {};
    const QString dict = m.captured(1);
    const QRegularExpressionMatch info =
        QRegularExpression(QStringLiteral("/Info\\s+(\\d+)\\s+(\\d+)\\s+R")).match(dict);
    const QRegularExpressionMatch root =
        QRegularExpression(QStringLiteral("/Root\\s+(\\d+\\s+\\d+\\s+R)")).match(dict);
    const QRegularExpressionMatch sizeM = QRegularExpression(QStringLiteral("/Size\\s+(\\d+)")).match(dict);
    if (!info.hasMatch() || !root.hasMatch() || !sizeM.hasMatch())
        return {};
    const QByteArray objNo = info.captured(1).toLatin1();
    QByteArray out;
    if (!tail.endsWith('\n'))
        out += '\n';
    const qsizetype offset = size + out.size();
    out += objNo + " 0 obj\n<<\n/Title " + pdfText(title) + "\n/Author " +
           pdfText(ReportRenderer::authorName()) + "\n/Subject " +
           pdfText(QStringLiteral("PDF export ") + ReportRenderer::authorName()) + "\n/Creator " +
           pdfText(ReportRenderer::authorName()) + "\n/Producer " + pdfText(ReportRenderer::authorName());
    if (created.isValid())
        out += "\n/CreationDate (D:" + created.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() +
               "Z)";
    out += "\n>>\nendobj\n";
    const qsizetype xref = size + out.size();
    out += "xref\n" + objNo + " 1\n" + QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<<\n/Size " + sizeM.captured(1).toLatin1() + "\n/Root " + root.captured(1).toLatin1() +
           "\n/Info " + objNo + " 0 R\n/Prev " + m.captured(2).toLatin1() + "\n>>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

QString pdfTitle(const PreparedReport& report) {
    QString title = QTextDocumentFragment::fromHtml(report.title).toPlainText();
    return title.isEmpty() ? report.name : title;
}

} // namespace

int paintPdf(const PreparedReport& report, QIODevice* out) {
    QPdfWriter writer(out);
    writer.setResolution(ReportRenderer::kResolution);
    writer.setCreator(ReportRenderer::authorName());
    writer.setTitle(pdfTitle(report));
    return ReportRenderer::paint(report, &writer);
}

void appendInformation(const PreparedReport& report, QIODevice* out) {
    constexpr qsizetype kTail = 4096;
    const qsizetype size = out->pos();
    QByteArray tail;
    if (auto* buffer = qobject_cast<QBuffer*>(out)) {
        tail = buffer->data().right(kTail);
    } else if (out->seek(qMax<qsizetype>(0, size - kTail))) {
        tail = out->read(kTail);
        out->seek(size);
    }
    out->write(authorUpdate(tail, size, pdfTitle(report), report.created));
}

// Paints the report as PDF into `out`, which is open for writing, and appends the author update.
int writePdfTo(const PreparedReport& report, QIODevice* out) {
    const int pages = paintPdf(report, out);
    appendInformation(report, out);
    return pages;
}

} // namespace ReportLayout
