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
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>

#include <QTextTable>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace {

// A document laid out once: the page size is set before the HTML, so that the text is not laid
// out first at another width and then again.
std::unique_ptr<QTextDocument> makeDocument(const QString& html, QPaintDevice* device, double width,
                                            double pageHeight = -1) {
    auto doc = std::make_unique<QTextDocument>();
    doc->setUndoRedoEnabled(false);
    doc->documentLayout()->setPaintDevice(device);
    doc->setDocumentMargin(0);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(9);
    doc->setDefaultFont(font);
    if (pageHeight > 0)
        doc->setPageSize(QSizeF(width, pageHeight));
    else
        doc->setTextWidth(width);
    doc->setHtml(html);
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

// The incremental update that replaces the document information dictionary (a new object under
// the same number, a new cross-reference section chained to the old one), adding the author and
// subject that QPdfWriter has no setters for. `tail` is the end of the PDF and `size` its length;
// empty when the trailer is not found.
QByteArray authorUpdate(const QByteArray& tail, qsizetype size, const QString& title) {
    static const QRegularExpression trailerRe(QStringLiteral("trailer\\s*<<(.*?)>>\\s*startxref\\s*(\\d+)"),
                                              QRegularExpression::DotMatchesEverythingOption);
    QRegularExpressionMatch m;
    for (auto it = trailerRe.globalMatch(QString::fromLatin1(tail)); it.hasNext();)
        m = it.next();
    if (!m.hasMatch())
        return {};
    const QString dict = m.captured(1);
    const QRegularExpressionMatch info = QRegularExpression(QStringLiteral("/Info\\s+(\\d+)\\s+(\\d+)\\s+R")).match(dict);
    const QRegularExpressionMatch root = QRegularExpression(QStringLiteral("/Root\\s+(\\d+\\s+\\d+\\s+R)")).match(dict);
    const QRegularExpressionMatch sizeM = QRegularExpression(QStringLiteral("/Size\\s+(\\d+)")).match(dict);
    if (!info.hasMatch() || !root.hasMatch() || !sizeM.hasMatch())
        return {};
    const QByteArray objNo = info.captured(1).toLatin1();
    QByteArray out;
    if (!tail.endsWith('\n'))
        out += '\n';
    const qsizetype offset = size + out.size();
    out += objNo + " 0 obj\n<<\n/Title " + pdfText(title) + "\n/Author " + pdfText(ReportRenderer::authorName()) +
           "\n/Subject " + pdfText(QStringLiteral("PDF export ") + ReportRenderer::authorName()) + "\n/Creator " +
           pdfText(ReportRenderer::authorName()) + "\n/Producer " + pdfText(ReportRenderer::authorName()) +
           "\n/CreationDate (D:" + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() +
           "Z)\n>>\nendobj\n";
    const qsizetype xref = size + out.size();
    out += "xref\n" + objNo + " 1\n" + QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<<\n/Size " + sizeM.captured(1).toLatin1() + "\n/Root " + root.captured(1).toLatin1() + "\n/Info " +
           objNo + " 0 R\n/Prev " + m.captured(2).toLatin1() + "\n>>\nstartxref\n" + QByteArray::number(xref) +
           "\n%%EOF\n";
    return out;
}

QString pdfTitle(const PreparedReport& report) {
    QString title = QTextDocumentFragment::fromHtml(report.title).toPlainText();
    return title.isEmpty() ? report.name : title;
}

// Paints the report as PDF into `out`, which is open for writing, and appends the author update.
int writePdfTo(const PreparedReport& report, QIODevice* out) {
    const QString title = pdfTitle(report);
    int pages = 0;
    {
        QPdfWriter writer(out);
        writer.setResolution(300);
        writer.setCreator(ReportRenderer::authorName());
        writer.setTitle(title);
        pages = ReportRenderer::paint(report, &writer);
    }
    constexpr qsizetype kTail = 4096;
    const qsizetype size = out->pos();
    QByteArray tail;
    if (auto* buffer = qobject_cast<QBuffer*>(out)) {
        tail = buffer->data().right(kTail);
    } else if (out->seek(qMax<qsizetype>(0, size - kTail))) {
        tail = out->read(kTail);
        out->seek(size);
    }
    out->write(authorUpdate(tail, size, title));
    return pages;
}

// A long table of the body cut into its parts, so that every page can be laid out as a small
// document of its own: one document of many thousand rows costs time and memory that grow faster
// than the rows (the HTML parser's nodes, the table layout, the drawing of each page).
struct SplitBody {
    QString start;      // up to and including <body>
    QString before;     // what precedes the table (first page only)
    QString tableOpen;  // <table ...>
    QString head;       // <thead>...</thead>, repeated on every page
    QStringList rows;   // <tr>...</tr>
    QString after;      // what follows the table (last page only)
    QString end;        // </body></html>
    int tablesBefore = 0;  // top-level tables in `before`
};

qsizetype findTag(const QString& html, QLatin1StringView tag, qsizetype from) {
    return html.indexOf(tag, from, Qt::CaseInsensitive);
}

// Top-level tables in a fragment and whether its tables are balanced.
int topLevelTables(const QString& html, bool* balanced) {
    static const QRegularExpression tagRe(QStringLiteral("<(/?)table\\b"), QRegularExpression::CaseInsensitiveOption);
    int depth = 0;
    int count = 0;
    for (auto it = tagRe.globalMatch(html); it.hasNext();) {
        if (it.next().captured(1).isEmpty()) {
            if (depth++ == 0)
                ++count;
        } else if (--depth < 0) {
            break;
        }
    }
    *balanced = depth == 0;
    return count;
}

// Splits the first table with a <thead> and at least minRows plain rows; nullopt when the body has
// no such table or its rows cannot stand alone (nested tables, row spans).
std::optional<SplitBody> splitLongTable(const QString& html, int minRows) {
    const qsizetype headAt = findTag(html, QLatin1StringView("<thead"), 0);
    if (headAt < 0)
        return std::nullopt;
    const qsizetype tableAt = html.lastIndexOf(QLatin1StringView("<table"), headAt, Qt::CaseInsensitive);
    const qsizetype headEnd = findTag(html, QLatin1StringView("</thead>"), headAt);
    if (tableAt < 0 || headEnd < 0)
        return std::nullopt;
    const qsizetype tableEnd = findTag(html, QLatin1StringView("</table>"), headEnd);
    const qsizetype openEnd = html.indexOf(u'>', tableAt);
    if (tableEnd < 0 || openEnd < 0 || openEnd > headAt)
        return std::nullopt;
    const QString inner = html.mid(openEnd + 1, tableEnd - openEnd - 1);
    if (inner.contains(QLatin1StringView("<table"), Qt::CaseInsensitive) ||
        inner.contains(QLatin1StringView("rowspan"), Qt::CaseInsensitive))
        return std::nullopt;

    SplitBody split;
    const qsizetype bodyAt = findTag(html, QLatin1StringView("<body"), 0);
    qsizetype contentAt = 0;
    if (bodyAt >= 0 && bodyAt < tableAt)
        contentAt = html.indexOf(u'>', bodyAt) + 1;
    split.start = html.left(contentAt);
    split.before = html.mid(contentAt, tableAt - contentAt);
    bool balanced = false;
    split.tablesBefore = topLevelTables(split.before, &balanced);
    if (!balanced)
        return std::nullopt;  // the table sits inside another one
    split.tableOpen = html.mid(tableAt, openEnd + 1 - tableAt);
    split.head = html.mid(headAt, headEnd + 8 - headAt);
    const qsizetype afterAt = tableEnd + 8;
    qsizetype closeAt = findTag(html, QLatin1StringView("</body>"), afterAt);
    if (closeAt < 0)
        closeAt = html.size();
    split.after = html.mid(afterAt, closeAt - afterAt);
    split.end = html.mid(closeAt);

    QString rows = html.mid(headEnd + 8, tableEnd - headEnd - 8);
    static const QRegularExpression tbodyRe(QStringLiteral("</?tbody[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    rows.remove(tbodyRe);
    qsizetype at = findTag(rows, QLatin1StringView("<tr"), 0);
    if (at < 0 || !QStringView(rows).left(at).trimmed().isEmpty())
        return std::nullopt;
    while (at >= 0) {
        const qsizetype next = findTag(rows, QLatin1StringView("<tr"), at + 3);
        split.rows << rows.mid(at, next < 0 ? -1 : next - at);
        at = next;
    }
    if (split.rows.size() < minRows)
        return std::nullopt;
    return split;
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

// A run of the body's pages drawn from one document: for a long table, the rows [from, from + count)
// with the repeated header; for any other body, the whole body.
struct BodyChunk {
    qsizetype from = 0;
    qsizetype count = 0;
    bool first = false;
    bool last = false;
    int pages = 1;
};

// Lays the body out as pages: a short body as one document, a long table as one small document per
// page holding the repeated header and the rows that fit, with the column widths of the first rows
// kept on every page. The fitting pass keeps only the row ranges, not the documents, so that a long
// list does not hold all its pages at once; each page's document is built again when it is drawn.
class BodyPager {
public:
    BodyPager(QPaintDevice* device, double width, double pageHeight)
        : device_(device), width_(width), pageHeight_(pageHeight) {}

    // Fits the body to pages; returns the page count.
    int fit(const QString& html) {
        chunks_.clear();
        split_ = splitLongTable(html, kMinRows);
        if (split_) {
            measureColumns(*split_);
            if (fitRows())
                return pageCount();
            split_.reset();
            chunks_.clear();
        }
        whole_ = makeDocument(html, device_, width_, pageHeight_);
        chunks_.push_back({0, 0, true, true, qMax(1, whole_->pageCount())});
        return pageCount();
    }

    int pageCount() const {
        int pages = 0;
        for (const BodyChunk& c : chunks_)
            pages += c.pages;
        return pages;
    }

    const std::vector<BodyChunk>& chunks() const { return chunks_; }

    // The document a chunk's pages are drawn from.
    std::shared_ptr<QTextDocument> document(const BodyChunk& c) const {
        if (!split_)
            return whole_;
        return pageDocument(*split_, c.from, c.count, c.first, c.last);
    }

private:
    static constexpr int kMinRows = 200;

    // Finds the rows of every page; false when a page document has no table where it should be.
    bool fitRows() {
        const SplitBody& split = *split_;
        qsizetype next = 0;
        int guess = 50;
        while (next < split.rows.size()) {
            const bool first = next == 0;
            qsizetype take = qMin<qsizetype>(guess, split.rows.size() - next);
            for (;;) {
                const bool last = next + take == split.rows.size();
                const std::shared_ptr<QTextDocument> doc = pageDocument(split, next, take, first, last);
                QTextTable* table = topLevelTable(doc.get(), first ? split.tablesBefore : 0);
                if (!table)
                    return false;
                const Fit f = fitting(doc.get(), table, table->rows() - int(take));
                if (f.rows == take && !last) {
                    take = qMin<qsizetype>(take * 2, split.rows.size() - next);  // more may fit
                    continue;
                }
                // Rows after the fitting ones do not move those, so the document of just the fitting
                // rows lays them out on the same pages; only the last one ends with what follows
                // the table, which may need pages of its own.
                const bool lastFits = last && f.rows == take;
                chunks_.push_back({next, f.rows, first, lastFits, lastFits ? qMax(1, doc->pageCount()) : f.lastPage + 1});
                next += f.rows;
                guess = int(f.rows) + 1;
                break;
            }
        }
        return true;
    }

    struct Fit {
        qsizetype rows = 0;  // leading rows that end on the page of the first row
        int lastPage = 0;    // that page
        bool cut = false;    // the next row starts on that page and goes on
    };

    int pageOf(double y) const { return int(y / pageHeight_); }

    Fit fitting(QTextDocument* doc, QTextTable* table, int headerRows) const {
        QAbstractTextDocumentLayout* layout = doc->documentLayout();
        Fit f;
        const int rows = table->rows();
        const int cols = table->columns();
        if (rows <= headerRows)
            return f;
        auto rowTop = [&](int r) {
            double top = 1e300;
            for (int c = 0; c < cols; ++c)
                top = qMin(top, layout->blockBoundingRect(table->cellAt(r, c).firstCursorPosition().block()).top());
            return top;
        };
        auto rowBottom = [&](int r) {
            double bottom = 0;
            for (int c = 0; c < cols; ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                bottom = qMax(bottom, layout->blockBoundingRect(cell.lastCursorPosition().block()).bottom());
            }
            return bottom;
        };
        f.lastPage = pageOf(rowTop(headerRows));
        const double pageEnd = (f.lastPage + 1) * pageHeight_;
        for (int r = headerRows; r < rows; ++r) {
            if (rowBottom(r) > pageEnd) {
                f.cut = f.rows > 0 && rowTop(r) < pageEnd;
                break;
            }
            ++f.rows;
        }
        if (f.rows == 0) {
            f.rows = 1;  // a row taller than a page goes over as many pages as it needs
            f.lastPage = pageOf(rowBottom(headerRows));
        }
        return f;
    }

    std::shared_ptr<QTextDocument> pageDocument(const SplitBody& split, qsizetype from, qsizetype count, bool first,
                                                bool last) const {
        QString html = split.start;
        if (first)
            html += split.before;
        html += split.tableOpen + split.head;
        for (qsizetype i = from; i < from + count; ++i)
            html += split.rows.at(i);
        html += QStringLiteral("</table>");
        if (last)
            html += split.after;
        html += split.end;
        std::shared_ptr<QTextDocument> doc = makeDocument(html, device_, width_, pageHeight_);
        if (!widths_.isEmpty()) {
            if (QTextTable* table = topLevelTable(doc.get(), first ? split.tablesBefore : 0)) {
                if (table->columns() == widths_.size()) {
                    QTextTableFormat fmt = table->format();
                    fmt.setColumnWidthConstraints(widths_);
                    table->setFormat(fmt);
                }
            }
        }
        return doc;
    }

    // Lengths of the texts of a row's cells, tags left out and an entity counted as one letter.
    static QList<int> cellTextLengths(const QString& row) {
        QList<int> lengths;
        bool inTag = false;
        bool inEntity = false;
        for (qsizetype i = 0; i < row.size(); ++i) {
            const QChar ch = row.at(i);
            if (inTag) {
                inTag = ch != u'>';
            } else if (ch == u'<') {
                inTag = true;
                const QStringView tag = QStringView(row).mid(i + 1, 2);
                if (tag.compare(QLatin1StringView("td"), Qt::CaseInsensitive) == 0 ||
                    tag.compare(QLatin1StringView("th"), Qt::CaseInsensitive) == 0)
                    lengths << 0;
            } else if (!lengths.isEmpty() && !ch.isSpace()) {
                if (inEntity) {
                    inEntity = ch != u';';
                    continue;
                }
                inEntity = ch == u'&';
                ++lengths.last();
            }
        }
        return lengths;
    }

    // The rows that decide the column widths: the first ones and, for every column, those with its
    // longest texts, so that a long value further down the list does not wrap on its page.
    static QList<qsizetype> sampleRows(const QStringList& rows) {
        constexpr int kFirst = 40;
        constexpr int kLongest = 3;
        QList<QList<std::pair<int, qsizetype>>> longest;  // per column, the longest texts
        for (qsizetype r = 0; r < rows.size(); ++r) {
            const QList<int> lengths = cellTextLengths(rows.at(r));
            if (longest.size() < lengths.size())
                longest.resize(lengths.size());
            for (int c = 0; c < lengths.size(); ++c) {
                auto& top = longest[c];
                if (top.size() == kLongest && lengths.at(c) <= top.last().first)
                    continue;
                top << std::pair{lengths.at(c), r};
                std::sort(top.begin(), top.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
                if (top.size() > kLongest)
                    top.removeLast();
            }
        }
        QList<qsizetype> sample;
        for (qsizetype r = 0; r < qMin<qsizetype>(rows.size(), kFirst); ++r)
            sample << r;
        for (const auto& top : longest) {
            for (const auto& [length, r] : top)
                sample << r;
        }
        std::sort(sample.begin(), sample.end());
        sample.erase(std::unique(sample.begin(), sample.end()), sample.end());
        return sample;
    }

    // The column widths that the sampled rows give the table.
    void measureColumns(const SplitBody& split) {
        widths_.clear();
        QString html = split.start + split.tableOpen + split.head;
        for (qsizetype i : sampleRows(split.rows))
            html += split.rows.at(i);
        html += QStringLiteral("</table>") + split.end;
        std::unique_ptr<QTextDocument> doc = makeDocument(html, device_, width_);
        QTextTable* table = topLevelTable(doc.get(), 0);
        if (!table || table->rows() == 0)
            return;
        QAbstractTextDocumentLayout* layout = doc->documentLayout();
        const int r = table->rows() - 1;
        QList<double> lefts;
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (cell.columnSpan() != 1)
                return;
            lefts << layout->blockBoundingRect(cell.firstCursorPosition().block()).left();
        }
        // A cell's width is what separates its text from the next cell's; the last one has the same
        // padding and borders beside its text as the first. Fixed widths in the document's own
        // units (1/96 inch), a hair wider than measured so that rounding never wraps a line.
        const QRectF first = layout->blockBoundingRect(table->cellAt(r, 0).firstCursorPosition().block());
        const QRectF last = layout->blockBoundingRect(table->cellAt(r, table->columns() - 1).firstCursorPosition().block());
        lefts << last.left() + last.width() + (lefts.at(1 % lefts.size()) - first.left() - first.width());
        const double perUnit = device_->logicalDpiY() / 96.0;
        for (int c = 0; c + 1 < lefts.size(); ++c) {
            const double w = lefts.at(c + 1) - lefts.at(c);
            if (w <= 0) {
                widths_.clear();
                return;
            }
            widths_ << QTextLength(QTextLength::FixedLength, (w + 1.0 / 16) / perUnit);
        }
    }

    QPaintDevice* device_;
    double width_;
    double pageHeight_;
    QList<QTextLength> widths_;
    std::optional<SplitBody> split_;
    std::shared_ptr<QTextDocument> whole_;
    std::vector<BodyChunk> chunks_;
};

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

    BodyPager body(device, width, bodyH);
    const int pages = body.fit(report.bodyHtml);

    QPainter painter(device);
    int i = 0;
    for (const BodyChunk& chunk : body.chunks()) {
        const std::shared_ptr<QTextDocument> doc = body.document(chunk);
        for (int p = 0; p < chunk.pages; ++p, ++i) {
            if (i > 0)
                device->newPage();
            if (headerH > 0) {
                auto h = makeDocument(withPage(report.headerHtml, i + 1, pages), device, width);
                h->drawContents(&painter);
            }
            painter.save();
            painter.translate(0, headerH - p * bodyH);
            doc->drawContents(&painter, QRectF(0, p * bodyH, width, bodyH));
            painter.restore();
            if (footerH > 0) {
                auto f = makeDocument(withPage(report.footerHtml, i + 1, pages), device, width);
                painter.save();
                painter.translate(0, area.height() - f->size().height());
                f->drawContents(&painter);
                painter.restore();
            }
        }
    }
    painter.end();
    return pages;
}

QByteArray ReportRenderer::pdf(const PreparedReport& report, int* pageCount) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const int pages = writePdfTo(report, &buffer);
    if (pageCount)
        *pageCount = pages;
    return buffer.data();
}

// Straight into the file: a long list's PDF is not held in memory as well.
bool ReportRenderer::writePdf(const PreparedReport& report, const QString& path) {
    QFile::remove(path);
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite | QIODevice::Truncate))
        return false;
    writePdfTo(report, &f);
    if (f.flush() && f.error() == QFileDevice::NoError)
        return true;
    f.close();
    QFile::remove(path);  // no half-written file left behind
    return false;
}
