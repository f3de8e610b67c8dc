#include "lookup/InsolvencyCount.h"

namespace {

// Position and length of the first occurrence of marker (ignoring case) or of "|",
// whichever comes first, at or after from; -1 when there is neither.
qsizetype findCut(const QString& text, const QString& marker, qsizetype from, qsizetype* length) {
    const qsizetype m = text.indexOf(marker, from, Qt::CaseInsensitive);
    const qsizetype bar = text.indexOf(u'|', from);
    if (bar >= 0 && (m < 0 || bar < m)) {
        *length = 1;
        return bar;
    }
    *length = marker.size();
    return m;
}

// What follows the first occurrence of marker up to the next one (or the end).
QString between(const QString& text, const QString& marker) {
    qsizetype len = 0;
    const qsizetype first = findCut(text, marker, 0, &len);
    if (first < 0)
        return {};
    const qsizetype start = first + len;
    const qsizetype next = findCut(text, marker, start, &len);
    return next < 0 ? text.mid(start) : text.mid(start, next - start);
}

// What precedes the first occurrence of marker (the whole text when there is none).
QString before(const QString& text, const QString& marker) {
    qsizetype len = 0;
    const qsizetype first = findCut(text, marker, 0, &len);
    return first < 0 ? text : text.left(first);
}

} // namespace

QString insolvencyCount(const QString& page) {
    QString s = between(page, QStringLiteral(">POČET NALEZENÝCH DLUŽNÍKŮ</td>")).trimmed();
    s = between(s, QStringLiteral("<td>")).trimmed();
    s = between(s, QStringLiteral("<b>")).trimmed();
    return before(s, QStringLiteral("</b>"));
}
