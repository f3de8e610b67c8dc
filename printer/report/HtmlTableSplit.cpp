#include "printer/report/HtmlTableSplit.h"

#include <QRegularExpression>

namespace ReportLayout {

namespace {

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

} // namespace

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
        split.rows->append(rows.mid(at, next < 0 ? -1 : next - at));
        at = next;
    }
    if (split.rows->size() < minRows)
        return std::nullopt;
    return split;
}

// The cells of a table row as plain text: nullopt when a cell holds markup of its own (then only a
// laid-out document knows the row's height). `shape` receives the row's tags, which decide the
// fonts and paddings of its cells.
std::optional<QStringList> plainCells(const QString& row, QString* shape) {
    QStringList cells;
    shape->clear();
    shape->reserve(row.size());
    bool inCell = false;
    QString text;
    text.reserve(row.size());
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
                text.truncate(0); // keeps its room for the next cell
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
            // The plain text up to the next tag or entity in one go.
            qsizetype end = i + 1;
            while (end < row.size() && row.at(end) != u'<' && row.at(end) != u'&')
                ++end;
            text += QStringView(row).mid(i, end - i);
            i = end;
        }
    }
    if (inCell)
        return std::nullopt;
    return cells;
}

} // namespace ReportLayout
