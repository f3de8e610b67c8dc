/*
 * Builds a split table body from rows that arrive in batches. readMore() asks the subclass for row
 * HTML, addRows() cuts it into single rows for the RowStore behind split_.rows, and finish() adds
 * the last row and the text after the table. Until then pending_ carries the row whose end is not
 * yet known. splitHead() must have accepted the start of the body before a list can be made from
 * it.
 */
#include "printer/report/StreamedList.h"

#include <QDeadlineTimer>

using namespace ReportLayout;

StreamedList::StreamedList(SplitBody head, QString before)
    : split_(std::move(head)), before_(std::move(before)) {
    split_.rows = std::make_shared<RowStore>();
}

std::optional<SplitBody> StreamedList::splitHead(const QString& html) {
    // The body with an empty row and the table's end cuts as the whole body does; the row goes.
    const QString probe = html + QStringLiteral("<tr></tr></table>");
    std::optional<SplitBody> split = splitLongTable(probe, 1);
    // More than one header would leave it unclear which table the rows belong to.
    if (!split || split->rows->size() != 1 ||
        html.count(QLatin1StringView("<thead"), Qt::CaseInsensitive) != 1)
        return std::nullopt;
    // Nothing but blanks between the header and the rows.
    const qsizetype headEnd = html.lastIndexOf(QLatin1StringView("</thead>"), -1, Qt::CaseInsensitive);
    // 8 is the length of "</thead>", so the check starts right behind the tag.
    if (headEnd < 0 || !QStringView(html).mid(headEnd + 8).trimmed().isEmpty())
        return std::nullopt;
    // A fresh store drops the probe's empty row.
    split->rows = std::make_shared<RowStore>();
    split->after.clear();
    split->end.clear();
    return split;
}

bool StreamedList::readMore(int milliseconds) {
    const QDeadlineTimer until(milliseconds);
    while (!complete_) {
        QString html;
        if (!renderRows(step_, &html)) {
            // complete_ is set at the end of finish(), so a throw from renderRest() leaves the
            // list unfinished and readable again.
            finish(renderRest());
            break;
        }
        addRows(html);
        // Checked after the step, so even 0 milliseconds makes progress.
        if (until.hasExpired())
            break;
    }
    return complete_;
}

void StreamedList::readAll() {
    while (!readMore(1000)) {
    }
}

// Each row runs from its "<tr" to the next one's; the last one to the table's end.
void StreamedList::addRows(const QString& html) {
    pending_ += html;
    qsizetype at = pending_.indexOf(QLatin1StringView("<tr"), 0, Qt::CaseInsensitive);
    if (at < 0)
        return;
    for (;;) {
        // With "<tr>A</tr><tr>B" pending, the first row is stored and "<tr>B" waits, as its end
        // may come in the next batch.
        const qsizetype next = pending_.indexOf(QLatin1StringView("<tr"), at + 3, Qt::CaseInsensitive);
        if (next < 0)
            break;
        split_.rows->append(pending_.mid(at, next - at));
        at = next;
    }
    pending_.remove(0, at);
}

void StreamedList::finish(const QString& rest) {
    const qsizetype tableEnd = rest.indexOf(QLatin1StringView("</table>"), 0, Qt::CaseInsensitive);
    addRows(rest.left(qMax<qsizetype>(0, tableEnd)));
    if (!pending_.isEmpty())
        split_.rows->append(pending_);
    pending_.clear();
    // rest_ keeps the "</table>" tag for bodyHtml(); the 8 characters skipped below are that tag,
    // which split_.after goes without.
    rest_ = tableEnd < 0 ? rest : rest.mid(tableEnd);
    const QString after = rest_.mid(8);
    qsizetype closeAt = after.indexOf(QLatin1StringView("</body>"), 0, Qt::CaseInsensitive);
    if (closeAt < 0)
        closeAt = after.size();
    split_.after = after.left(closeAt);
    split_.end = after.mid(closeAt);
    complete_ = true;
}

QString StreamedList::bodyHtml() const {
    QString html = before_;
    // 1024 rows are eight blocks of the store, so each read starts at a block's first row.
    for (qsizetype i = 0; i < split_.rows->size(); i += 1024)
        html += split_.rows->range(i, 1024).join(QString());
    return html + rest_;
}
