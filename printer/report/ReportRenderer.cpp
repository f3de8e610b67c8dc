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
#include <QTextLayout>

#include <QTextTable>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

// A document laid out once: the page size is set before the HTML, so that the text is not laid
// out first at another width and then again.
std::unique_ptr<QTextDocument> makeDocument(const QString& html, QPaintDevice* device, double width,
                                            double pageHeight = -1,
                                            const std::function<void(QTextDocument*)>& adjust = {}) {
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
           pdfText(ReportRenderer::authorName()) + "\n/Producer " + pdfText(ReportRenderer::authorName()) +
           "\n/CreationDate (D:" +
           QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() +
           "Z)\n>>\nendobj\n";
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
    QString start;        // up to and including <body>
    QString before;       // what precedes the table (first page only)
    QString tableOpen;    // <table ...>
    QString head;         // <thead>...</thead>, repeated on every page
    QStringList rows;     // <tr>...</tr>
    QString after;        // what follows the table (last page only)
    QString end;          // </body></html>
    int tablesBefore = 0; // top-level tables in `before`
};

qsizetype findTag(const QString& html, QLatin1StringView tag, qsizetype from) {
    return html.indexOf(tag, from, Qt::CaseInsensitive);
}

// Top-level tables in a fragment and whether its tables are balanced.
int topLevelTables(const QString& html, bool* balanced) {
    static const QRegularExpression tagRe(QStringLiteral("<(/?)table\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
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
        return std::nullopt; // the table sits inside another one
    split.tableOpen = html.mid(tableAt, openEnd + 1 - tableAt);
    split.head = html.mid(headAt, headEnd + 8 - headAt);
    const qsizetype afterAt = tableEnd + 8;
    qsizetype closeAt = findTag(html, QLatin1StringView("</body>"), afterAt);
    if (closeAt < 0)
        closeAt = html.size();
    split.after = html.mid(afterAt, closeAt - afterAt);
    split.end = html.mid(closeAt);

    QString rows = html.mid(headEnd + 8, tableEnd - headEnd - 8);
    static const QRegularExpression tbodyRe(QStringLiteral("</?tbody[^>]*>"),
                                            QRegularExpression::CaseInsensitiveOption);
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

// Runs of HTML white space as one blank, none at the ends; a no-break space stays what it is.
QString collapsedSpaces(const QString& text) {
    QString out;
    out.reserve(text.size());
    bool blank = false;
    for (QChar ch : text) {
        if (ch == u' ' || ch == u'\t' || ch == u'\n' || ch == u'\r' || ch == u'\f') {
            blank = !out.isEmpty();
        } else {
            if (blank)
                out += u' ';
            blank = false;
            out += ch;
        }
    }
    return out;
}

// The cells of a table row as plain text: nullopt when a cell holds markup of its own (then only a
// laid-out document knows the row's height). `shape` receives the row's tags, which decide the
// fonts and paddings of its cells.
std::optional<QStringList> plainCells(const QString& row, QString* shape) {
    QStringList cells;
    shape->clear();
    bool inCell = false;
    QString text;
    for (qsizetype i = 0; i < row.size();) {
        const QChar ch = row.at(i);
        if (ch == u'<') {
            const qsizetype close = row.indexOf(u'>', i);
            if (close < 0)
                return std::nullopt;
            const QStringView tag = QStringView(row).mid(i, close + 1 - i);
            const QStringView name = tag.mid(1, 3);
            const bool cellOpen = name.left(2).compare(QLatin1StringView("td"), Qt::CaseInsensitive) == 0 ||
                                  name.left(2).compare(QLatin1StringView("th"), Qt::CaseInsensitive) == 0;
            const bool cellClose = name.compare(QLatin1StringView("/td"), Qt::CaseInsensitive) == 0 ||
                                   name.compare(QLatin1StringView("/th"), Qt::CaseInsensitive) == 0;
            const bool rowTag = name.left(2).compare(QLatin1StringView("tr"), Qt::CaseInsensitive) == 0 ||
                                name.compare(QLatin1StringView("/tr"), Qt::CaseInsensitive) == 0;
            if (cellOpen && !inCell) {
                inCell = true;
                text.clear();
            } else if (cellClose && inCell) {
                inCell = false;
                cells << collapsedSpaces(text);
            } else if (!(rowTag && !inCell)) {
                return std::nullopt;
            }
            *shape += tag;
            i = close + 1;
        } else if (!inCell) {
            if (!ch.isSpace())
                return std::nullopt;
            ++i;
        } else if (ch == u'&') {
            const qsizetype semi = row.indexOf(u';', i);
            if (semi < 0 || semi - i > 10)
                return std::nullopt;
            const QStringView name = QStringView(row).mid(i + 1, semi - i - 1);
            if (name == u"amp")
                text += u'&';
            else if (name == u"lt")
                text += u'<';
            else if (name == u"gt")
                text += u'>';
            else if (name == u"quot")
                text += u'"';
            else if (name == u"apos")
                text += u'\'';
            else if (name == u"nbsp")
                text += QChar(QChar::Nbsp);
            else if (name.startsWith(u'#')) {
                bool ok = false;
                const uint code = name.startsWith(u"#x") || name.startsWith(u"#X")
                                      ? name.mid(2).toUInt(&ok, 16)
                                      : name.mid(1).toUInt(&ok, 10);
                if (!ok || code == 0 || code > 0xFFFF || QChar(char16_t(code)).isSpace())
                    return std::nullopt;
                text += QChar(char16_t(code));
            } else {
                return std::nullopt;
            }
            i = semi + 1;
        } else {
            text += ch;
            ++i;
        }
    }
    if (inCell)
        return std::nullopt;
    return cells;
}

// Heights of plain table rows from their texts alone, without laying out a document: each column's
// font, line width and line height are read once from a laid-out document of sample rows, and a
// cell's height is its line count times the line height. Only rows with the sample rows' tags are
// measured, and only when the samples confirm the model: every sample cell breaks into the same
// lines at the same widths as in the document, and every row's pitch is its tallest cell plus one
// constant for paddings and borders.
class RowHeights {
public:
    // `doc` holds the table (the `index`th top-level one) with `headerRows` header rows followed by
    // the rows `rows`; false when the model does not fit them.
    bool calibrate(QTextDocument* doc, int index, int headerRows, const QStringList& rows,
                   QPaintDevice* device) {
        device_ = device;
        QTextTable* table = topLevelTable(doc, index);
        if (!table || table->rows() != headerRows + rows.size() || rows.size() < 2)
            return false;
        QAbstractTextDocumentLayout* layout = doc->documentLayout();
        const int cols = table->columns();
        columns_ = QList<Column>(cols);
        std::optional<double> extra;
        double previousTop = 0;
        double previousHeight = 0;
        for (int r = 0; r < rows.size(); ++r) {
            QString shape;
            const std::optional<QStringList> cells = plainCells(rows.at(r), &shape);
            if (!cells || cells->size() != cols)
                return false;
            if (r == 0)
                shape_ = shape;
            else if (shape != shape_)
                return false;
            double top = 1e300;
            double height = 0;
            for (int c = 0; c < cols; ++c) {
                const QTextTableCell cell = table->cellAt(headerRows + r, c);
                const QTextBlock block = cell.firstCursorPosition().block();
                if (cell.columnSpan() != 1 || cell.rowSpan() != 1 ||
                    block != cell.lastCursorPosition().block() || !block.layout() ||
                    block.layout()->lineCount() == 0)
                    return false;
                const QRectF rect = layout->blockBoundingRect(block);
                QTextLayout* real = block.layout();
                Column& col = columns_[c];
                const double lineHeight = rect.height() / real->lineCount();
                if (col.lineHeight == 0)
                    col.lineHeight = lineHeight;
                else if (qAbs(col.lineHeight - lineHeight) > kTolerance)
                    return false;
                if (!col.known && !cells->at(c).isEmpty() && block.begin() != block.end()) {
                    col.font = block.begin().fragment().charFormat().font().resolve(doc->defaultFont());
                    col.option = real->textOption();
                    col.width = real->lineAt(0).width();
                    col.known = true;
                }
                if (col.known) {
                    double natural = 0;
                    if (lines(c, cells->at(c), &natural) != real->lineCount() ||
                        (real->lineCount() == 1 &&
                         qAbs(natural - real->lineAt(0).naturalTextWidth()) > kTolerance))
                        return false;
                }
                top = qMin(top, rect.top());
                height = qMax(height, rect.height());
            }
            if (r == 0) {
                firstTop_ = top;
            } else {
                const double e = top - previousTop - previousHeight;
                if (extra && qAbs(*extra - e) > kTolerance)
                    return false;
                extra = e;
            }
            previousTop = top;
            previousHeight = height;
        }
        extra_ = *extra;
        for (const Column& col : columns_) {
            if (col.lineHeight <= 0)
                return false;
        }
        ok_ = true;
        return true;
    }

    bool ok() const { return ok_; }
    double firstTop() const { return firstTop_; }
    // What a row adds below its tallest cell: paddings and borders up to the next row's text.
    double extra() const { return extra_; }

    // The height of the tallest cell of a row; nullopt when the row is not one the samples vouch for.
    std::optional<double> height(const QString& row) {
        QString shape;
        const std::optional<QStringList> cells = plainCells(row, &shape);
        if (!cells || shape != shape_ || cells->size() != columns_.size())
            return std::nullopt;
        double h = 0;
        for (int c = 0; c < cells->size(); ++c) {
            const QString& text = cells->at(c);
            int n = 1;
            if (!text.isEmpty()) {
                if (!columns_.at(c).known)
                    return std::nullopt;
                auto it = columns_[c].cache.constFind(text);
                if (it == columns_[c].cache.constEnd())
                    it = columns_[c].cache.insert(text, lines(c, text));
                n = it.value();
            }
            h = qMax(h, n * columns_.at(c).lineHeight);
        }
        return h;
    }

private:
    static constexpr double kTolerance = 0.01;

    struct Column {
        bool known = false;
        QFont font;
        QTextOption option;
        double width = 0;
        double lineHeight = 0;
        QHash<QString, int> cache;
    };

    int lines(int c, const QString& text, double* natural = nullptr) const {
        const Column& col = columns_.at(c);
        QTextLayout tl(text, col.font, device_);
        tl.setTextOption(col.option);
        tl.beginLayout();
        int n = 0;
        for (QTextLine line = tl.createLine(); line.isValid(); line = tl.createLine()) {
            line.setLineWidth(col.width);
            if (n++ == 0 && natural)
                *natural = line.naturalTextWidth();
        }
        tl.endLayout();
        return qMax(1, n);
    }

    QPaintDevice* device_ = nullptr;
    bool ok_ = false;
    QString shape_;
    QList<Column> columns_;
    double firstTop_ = 0;
    double extra_ = 0;
};

// A run of the body's pages drawn from one document: for a long table, the rows [from, from + count)
// with the repeated header; for any other body, the whole body.
struct BodyChunk {
    qsizetype from = 0;
    qsizetype count = 0;
    bool first = false;
    bool last = false;
    int pages = 1;
    bool estimated = false; // fitted by row heights measured from the texts, not by a laid-out page
};

// Lays the body out as pages: a short body as one document, a long table as one small document per
// page holding the repeated header and the rows that fit, with the column widths of the first rows
// kept on every page. The fitting pass keeps only the row ranges, not the documents, so that a long
// list does not hold all its pages at once; each page's document is built when it is drawn. Pages in
// the middle of a list of plain rows are fitted by row heights measured from the cell texts, so
// that their documents are laid out only once, for drawing; the first page (with what precedes the
// table), the last one (with what follows it) and pages with rows of other kinds are fitted by
// laying out their documents.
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
            calibrate(*split_);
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

    // A chunk's rows as one unpaged document: drawn scaled down when a page fitted by measured row
    // heights turns out longer than the page, so that no row is lost or moved to a page of its own.
    std::shared_ptr<QTextDocument> unpagedDocument(const BodyChunk& c) const {
        return pageDocument(*split_, c.from, c.count, c.first, c.last, false);
    }

private:
    static constexpr int kMinRows = 200;

    // Reads the row model from a page of the sample rows laid out with the fixed column widths.
    void calibrate(const SplitBody& split) {
        heights_ = RowHeights();
        if (widths_.isEmpty())
            return;
        const QList<qsizetype> sample = sampleRows(split.rows);
        QStringList rows;
        QString html = split.start + split.tableOpen + split.head;
        for (qsizetype i : sample) {
            rows << split.rows.at(i);
            html += split.rows.at(i);
        }
        html += QStringLiteral("</table>") + split.end;
        std::unique_ptr<QTextDocument> doc = makeDocument(html, device_, width_);
        QTextTable* table = topLevelTable(doc.get(), 0);
        if (!table || !applyWidths(table))
            return;
        heights_.calibrate(doc.get(), 0, table->rows() - int(rows.size()), rows, device_);
    }

    // The rows from `next` on that fit a page with the header only, by their measured heights; 0 when
    // a page document has to decide: the rows up to the end of the list fit (what follows the table
    // may need room), a row is not one the model knows or is taller than a page.
    qsizetype estimatedFit(qsizetype next) {
        const QStringList& rows = split_->rows;
        // The last row's paddings and borders and two pixels to spare, against rounding in the layout.
        const double limit = pageHeight_ - 2.0 - heights_.extra();
        double y = heights_.firstTop();
        qsizetype count = 0;
        for (qsizetype i = next; i < rows.size(); ++i) {
            const std::optional<double> h = heights_.height(rows.at(i));
            if (!h)
                return 0;
            if (y + *h > limit)
                return count;
            y += *h + heights_.extra();
            ++count;
        }
        return 0;
    }

    // Finds the rows of every page; false when a page document has no table where it should be.
    bool fitRows() {
        const SplitBody& split = *split_;
        qsizetype next = 0;
        int guess = 50;
        while (next < split.rows.size()) {
            const bool first = next == 0;
            if (!first && heights_.ok()) {
                if (const qsizetype count = estimatedFit(next)) {
                    chunks_.push_back({next, count, false, false, 1, true});
                    next += count;
                    guess = int(count) + 1;
                    continue;
                }
            }
            qsizetype take = qMin<qsizetype>(guess, split.rows.size() - next);
            for (;;) {
                const bool last = next + take == split.rows.size();
                const std::shared_ptr<QTextDocument> doc = pageDocument(split, next, take, first, last);
                QTextTable* table = topLevelTable(doc.get(), first ? split.tablesBefore : 0);
                if (!table)
                    return false;
                const Fit f = fitting(doc.get(), table, table->rows() - int(take));
                if (f.rows == take && !last) {
                    take = qMin<qsizetype>(take * 2, split.rows.size() - next); // more may fit
                    continue;
                }
                // Rows after the fitting ones do not move those, so the document of just the fitting
                // rows lays them out on the same pages; only the last one ends with what follows
                // the table, which may need pages of its own.
                const bool lastFits = last && f.rows == take;
                chunks_.push_back(
                    {next, f.rows, first, lastFits, lastFits ? qMax(1, doc->pageCount()) : f.lastPage + 1});
                next += f.rows;
                guess = int(f.rows) + 1;
                break;
            }
        }
        return true;
    }

    struct Fit {
        qsizetype rows = 0; // leading rows that end on the page of the first row
        int lastPage = 0;   // that page
        bool cut = false;   // the next row starts on that page and goes on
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
                top = qMin(
                    top, layout->blockBoundingRect(table->cellAt(r, c).firstCursorPosition().block()).top());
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
            f.rows = 1; // a row taller than a page goes over as many pages as it needs
            f.lastPage = pageOf(rowBottom(headerRows));
        }
        return f;
    }

    std::shared_ptr<QTextDocument> pageDocument(const SplitBody& split, qsizetype from, qsizetype count,
                                                bool first, bool last, bool paged = true) const {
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
        const int index = first ? split.tablesBefore : 0;
        std::shared_ptr<QTextDocument> doc =
            makeDocument(html, device_, width_, paged ? pageHeight_ : -1, [&](QTextDocument* d) {
                if (QTextTable* table = topLevelTable(d, index))
                    applyWidths(table);
            });
        return doc;
    }

    // Gives the table the fixed column widths; false when there are none for it.
    bool applyWidths(QTextTable* table) const {
        if (widths_.isEmpty() || table->columns() != widths_.size())
            return false;
        QTextTableFormat fmt = table->format();
        fmt.setColumnWidthConstraints(widths_);
        table->setFormat(fmt);
        return true;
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
        QList<QList<std::pair<int, qsizetype>>> longest; // per column, the longest texts
        for (qsizetype r = 0; r < rows.size(); ++r) {
            const QList<int> lengths = cellTextLengths(rows.at(r));
            if (longest.size() < lengths.size())
                longest.resize(lengths.size());
            for (int c = 0; c < lengths.size(); ++c) {
                auto& top = longest[c];
                if (top.size() == kLongest && lengths.at(c) <= top.last().first)
                    continue;
                top << std::pair{lengths.at(c), r};
                std::sort(top.begin(), top.end(),
                          [](const auto& a, const auto& b) { return a.first > b.first; });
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
        const QRectF last =
            layout->blockBoundingRect(table->cellAt(r, table->columns() - 1).firstCursorPosition().block());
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
    RowHeights heights_;
    std::optional<SplitBody> split_;
    std::shared_ptr<QTextDocument> whole_;
    std::vector<BodyChunk> chunks_;
};

} // namespace

QString ReportRenderer::authorName() {
    return QStringLiteral("Spedice dorva");
}

int ReportRenderer::paint(const PreparedReport& report, QPagedPaintDevice* device) {
    device->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), report.orientation,
                                      QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                                      QPageLayout::Millimeter));
    const QRectF area = device->pageLayout().paintRectPixels(device->logicalDpiX());
    const double width = area.width();
    const double gap = device->logicalDpiY() * 2.0 / 25.4; // 2 mm between running parts and the body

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
        std::shared_ptr<QTextDocument> doc = body.document(chunk);
        double scale = 1;
        if (chunk.estimated && doc->pageCount() > chunk.pages) {
            doc = body.unpagedDocument(chunk);
            scale = qMin(1.0, bodyH / doc->size().height());
        }
        for (int p = 0; p < chunk.pages; ++p, ++i) {
            if (i > 0)
                device->newPage();
            if (headerH > 0) {
                auto h = makeDocument(withPage(report.headerHtml, i + 1, pages), device, width);
                h->drawContents(&painter);
            }
            painter.save();
            painter.translate(0, headerH - p * bodyH);
            painter.scale(scale, scale);
            doc->drawContents(&painter, QRectF(0, p * bodyH / scale, width / scale, bodyH / scale));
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
    QFile::remove(path); // no half-written file left behind
    return false;
}
