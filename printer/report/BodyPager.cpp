#include "printer/report/BodyPager.h"

#include "printer/report/ReportDocument.h"
#include "printer/report/StreamedList.h"

#include <QAbstractTextDocumentLayout>
#include <QDeadlineTimer>
#include <QPaintDevice>
#include <QTextDocument>
#include <QTextTable>

#include <algorithm>

namespace ReportLayout {

int BodyPager::fit(const QString& html) {
    begin(html);
    while (!fitMore(QDeadlineTimer(QDeadlineTimer::Forever))) {
    }
    return pageCount();
}

void BodyPager::begin(const QString& html) {
    html_ = html;
    list_.reset();
    listBody_.reset();
    // Every table with a header is paged row by row, so that no row is ever cut at a page break.
    split_ = splitLongTable(html, 1);
    startSplit();
}

void BodyPager::begin(std::shared_ptr<StreamedList> list) {
    list_ = list;
    listBody_ = std::move(list);
    html_.clear();
    split_ = list_->split();
    startSplit();
}

void BodyPager::startSplit() {
    chunks_.clear();
    whole_.reset();
    next_ = 0;
    guess_ = 50;
    complete_ = false;
    lastDocument_.reset();
    sample_ = RowSample();
    modelSample_.clear();
    if (list_ && list_->complete()) {
        // The list whole: from here on as from its body.
        split_->after = list_->split().after;
        split_->end = list_->split().end;
        if (split_->rows->size() <= kOnePageRows)
            html_ = list_->bodyHtml();
        if (split_->rows->size() == 0)
            split_.reset(); // an empty table is no table to page
        list_.reset();
    }
    // A table short enough for one page is first laid out as the whole body: when that is one page,
    // it is the page, laid out once (no column measuring, no fitting).
    if (split_ && split_->rows->size() <= kOnePageRows && !list_) {
        whole_ = makeDocument(html_, device_, width_, pageHeight_);
        if (whole_->pageCount() == 1) {
            split_.reset();
            chunks_.push_back({0, 0, true, true, 1});
            complete_ = true;
            return;
        }
    }
    if (split_) {
        // A short table whose rows all end on its first page, with only what follows it going on:
        // the whole body laid out above is its pages.
        if (whole_ && allRowsOnFirstPage())
            return;
        measureColumns(*split_); // from the whole body when it was laid out above
        whole_.reset();
        calibrated_ = false; // the row model serves the pages after the first
        heights_ = RowHeights();
        direct_.reset();
    } else {
        fitWhole();
    }
}

bool BodyPager::ensureRows(qsizetype count) {
    if (!list_)
        return true;
    while (split_->rows->size() < count && !list_->complete())
        list_->readMore(0); // one step: no more rows than the pages need
    return !list_->complete();
}

void BodyPager::listRead() {
    const QList<qsizetype> whole = sampleRows();
    std::shared_ptr<StreamedList> list = list_;
    if (whole == widthSample_ && (!calibrated_ || whole == modelSample_)) {
        // Widths and row model are those of the whole list: what is fitted stays.
        split_->after = list->split().after;
        split_->end = list->split().end;
        list_.reset();
        return;
    }
    ++generation_;
    list_ = list; // startSplit() takes the whole list in
    startSplit();
}

bool BodyPager::fitMore(const QDeadlineTimer& until) {
    if (complete_)
        return true;
    switch (fitRows(until)) {
    case RowFit::Done:
        complete_ = true;
        break;
    case RowFit::NoTable:
        list_.reset();
        split_.reset();
        direct_.reset();
        lastDocument_.reset();
        fitWhole();
        break;
    case RowFit::More:
        break;
    }
    return complete_;
}

bool BodyPager::allRowsOnFirstPage() {
    const SplitBody& split = *split_;
    QTextTable* table = topLevelTable(whole_.get(), split.tablesBefore);
    if (!table)
        return false;
    const Fit f = fitting(whole_.get(), table, table->rows() - int(split.rows->size()));
    if (f.rows != split.rows->size())
        return false;
    // Only what follows the table goes on to further pages: the body is drawn from this document as
    // a last page is from the document its fitting laid out.
    widths_.clear();
    lastDocument_ = std::move(whole_);
    chunks_.push_back({0, f.rows, true, true, qMax(1, lastDocument_->pageCount())});
    next_ = f.rows;
    complete_ = true;
    return true;
}

void BodyPager::fitWhole() {
    if (html_.isEmpty() && listBody_) {
        listBody_->readAll();
        html_ = listBody_->bodyHtml();
    }
    chunks_.clear();
    whole_ = makeDocument(html_, device_, width_, pageHeight_);
    chunks_.push_back({0, 0, true, true, qMax(1, whole_->pageCount())});
    complete_ = true;
}

int BodyPager::pageCount() const {
    int pages = 0;
    for (const BodyChunk& c : chunks_)
        pages += c.pages;
    return pages;
}

std::shared_ptr<QTextDocument> BodyPager::document(const BodyChunk& c, QPaintDevice* metrics) const {
    if (!split_)
        return whole_;
    if (c.last && lastDocument_ && (!metrics || metrics == device_))
        return lastDocument_; // laid out while fitting
    return pageDocument(*split_, c.from, c.count, c.first, c.last, true, metrics);
}

std::shared_ptr<QTextDocument> BodyPager::unpagedDocument(const BodyChunk& c, QPaintDevice* metrics) const {
    return pageDocument(*split_, c.from, c.count, c.first, c.last, false, metrics);
}

void BodyPager::paintDirect(QPainter* painter, const BodyChunk& c) {
    direct_->paint(painter, split_->rows->range(c.from, c.count), 0, c.count);
}

void BodyPager::calibrate(const SplitBody& split) {
    heights_ = RowHeights();
    direct_.reset();
    modelSample_.clear();
    // A list still being read is a long one: its first rows alone are more than a page takes.
    if (widths_.isEmpty() || (!list_ && split.rows->size() < kMinRows))
        return;
    const QList<qsizetype> sample = sampleRows();
    modelSample_ = sample;
    QStringList rows;
    QString html = split.start + split.tableOpen + split.head;
    for (qsizetype i : sample) {
        rows << split.rows->at(i);
        html += rows.constLast();
    }
    html += QStringLiteral("</table>") + split.end;
    std::unique_ptr<QTextDocument> doc = makeDocument(html, device_, width_);
    QTextTable* table = topLevelTable(doc.get(), 0);
    if (!table || !applyWidths(table))
        return;
    if (!heights_.calibrate(doc.get(), 0, table->rows() - int(rows.size()), rows, device_) || !allowDirect_)
        return;
    direct_ = std::make_unique<DirectPages>(device_, width_);
    if (!direct_->calibrate(split, doc.get(), rows, [this](QTextDocument* d) {
            if (QTextTable* t = topLevelTable(d, 0))
                applyWidths(t);
        }))
        direct_.reset();
}

qsizetype BodyPager::estimatedFit(qsizetype next) {
    const RowStore& rows = *split_->rows;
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
    return list_ ? -1 : 0;
}

BodyPager::RowFit BodyPager::fitRows(const QDeadlineTimer& until) {
    qsizetype& next = next_;
    int& guess = guess_;
    size_t before = chunks_.size();
    for (;;) {
        if (list_ && list_->complete()) {
            const int generation = generation_;
            listRead();
            if (generation != generation_)
                before = 0; // fitted again from the first page on
        }
        if (!ensureRows(next + 1))
            continue; // the list was read whole
        if (next >= split_->rows->size())
            break;
        const SplitBody& split = *split_;
        // At least one page a call, so that every call makes progress.
        if (chunks_.size() > before && until.hasExpired())
            return RowFit::More;
        const bool first = next == 0;
        if (!first && !calibrated_) {
            calibrate(split);
            calibrated_ = true;
        }
        if (!first && heights_.ok()) {
            const qsizetype count = estimatedFit(next);
            if (count < 0) {
                ensureRows(split.rows->size() + 1);
                continue;
            }
            if (count > 0) {
                chunks_.push_back({next, count, false, false, 1, true});
                next += count;
                guess = int(count) + 1;
                continue;
            }
        }
        if (!ensureRows(next + guess))
            continue;
        qsizetype take = qMin<qsizetype>(guess, split.rows->size() - next);
        bool wait = false;
        for (;;) {
            const bool last = !list_ && next + take == split.rows->size();
            const std::shared_ptr<QTextDocument> doc = pageDocument(split, next, take, first, last);
            QTextTable* table = topLevelTable(doc.get(), first ? split.tablesBefore : 0);
            if (!table)
                return RowFit::NoTable;
            const Fit f = fitting(doc.get(), table, table->rows() - int(take));
            if (f.rows == take && !last) {
                if (!ensureRows(next + take * 2)) {
                    wait = true;
                    break;
                }
                take = qMin<qsizetype>(take * 2, split.rows->size() - next); // more may fit
                continue;
            }
            // Rows after the fitting ones do not move those, so the document of just the fitting
            // rows lays them out on the same pages; only the last one ends with what follows
            // the table, which may need pages of its own.
            const bool lastFits = last && f.rows == take;
            if (lastFits)
                lastDocument_ = doc; // just what the last page shows: drawn as it is
            chunks_.push_back(
                {next, f.rows, first, lastFits, lastFits ? qMax(1, doc->pageCount()) : f.lastPage + 1});
            next += f.rows;
            guess = int(f.rows) + 1;
            break;
        }
        if (wait)
            continue;
    }
    return RowFit::Done;
}

BodyPager::Fit BodyPager::fitting(QTextDocument* doc, QTextTable* table, int headerRows) const {
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    Fit f;
    const int rows = table->rows();
    const int cols = table->columns();
    if (rows <= headerRows)
        return f;
    auto rowTop = [&](int r) {
        double top = 1e300;
        for (int c = 0; c < cols; ++c)
            top =
                qMin(top, layout->blockBoundingRect(table->cellAt(r, c).firstCursorPosition().block()).top());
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

std::shared_ptr<QTextDocument> BodyPager::pageDocument(const SplitBody& split, qsizetype from,
                                                       qsizetype count, bool first, bool last, bool paged,
                                                       QPaintDevice* metrics) const {
    QString html = split.start;
    if (first)
        html += split.before;
    html += split.tableOpen + split.head;
    html += split.rows->range(from, count).join(QString());
    html += QStringLiteral("</table>");
    if (last)
        html += split.after;
    html += split.end;
    const int index = first ? split.tablesBefore : 0;
    std::shared_ptr<QTextDocument> doc = makeDocument(html, metrics ? metrics : device_, width_,
                                                      paged ? pageHeight_ : -1, [&](QTextDocument* d) {
                                                          if (QTextTable* table = topLevelTable(d, index))
                                                              applyWidths(table);
                                                      });
    return doc;
}

bool BodyPager::applyWidths(QTextTable* table) const {
    if (widths_.isEmpty() || table->columns() != widths_.size())
        return false;
    QTextTableFormat fmt = table->format();
    fmt.setColumnWidthConstraints(widths_);
    table->setFormat(fmt);
    return true;
}

QList<int> BodyPager::cellTextLengths(const QString& row) {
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

void BodyPager::RowSample::add(const QString& row) {
    constexpr int kLongest = 3;
    const qsizetype r = seen_++;
    const QList<int> lengths = cellTextLengths(row);
    if (longest_.size() < lengths.size())
        longest_.resize(lengths.size());
    for (int c = 0; c < lengths.size(); ++c) {
        auto& top = longest_[c];
        if (top.size() == kLongest && lengths.at(c) <= top.last().first)
            continue;
        top << std::pair{lengths.at(c), r};
        std::sort(top.begin(), top.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        if (top.size() > kLongest)
            top.removeLast();
    }
}

QList<qsizetype> BodyPager::RowSample::rows() const {
    constexpr int kFirst = 40;
    QList<qsizetype> sample;
    for (qsizetype r = 0; r < qMin<qsizetype>(seen_, kFirst); ++r)
        sample << r;
    for (const auto& top : longest_) {
        for (const auto& [length, r] : top)
            sample << r;
    }
    std::sort(sample.begin(), sample.end());
    sample.erase(std::unique(sample.begin(), sample.end()), sample.end());
    return sample;
}

QList<qsizetype> BodyPager::sampleRows() {
    const RowStore& rows = *split_->rows;
    for (qsizetype at = sample_.seen(); at < rows.size(); at = sample_.seen()) {
        for (const QString& row : rows.range(at, 1024))
            sample_.add(row);
    }
    return sample_.rows();
}

void BodyPager::measureColumns(const SplitBody& split) {
    widths_.clear();
    const QList<qsizetype> sample = sampleRows();
    widthSample_ = sample;
    std::shared_ptr<QTextDocument> doc = whole_;
    QTextTable* table = nullptr;
    if (doc && sample.size() == split.rows->size()) {
        // Every row is a sample row: the whole body laid out already has the table's widths.
        table = topLevelTable(doc.get(), split.tablesBefore);
    } else {
        QString html = split.start + split.tableOpen + split.head;
        for (qsizetype i : sample)
            html += split.rows->at(i);
        html += QStringLiteral("</table>") + split.end;
        doc = makeDocument(html, device_, width_);
        table = topLevelTable(doc.get(), 0);
    }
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
    // From one cell's text to the next one's lie the cell's paddings, its borders and the cell
    // spacing; the last cell has the same beside its text as the first. A fixed width is the cell's
    // width with its paddings but without borders and spacing (the layout adds those between the
    // columns), in the document's own units (1/96 inch). Each is a hair wider than measured so that
    // rounding never wraps a line; the widest column gives the hairs back, so the table keeps the
    // width of the measured one and never overflows the page.
    const QRectF first = layout->blockBoundingRect(table->cellAt(r, 0).firstCursorPosition().block());
    const QRectF last =
        layout->blockBoundingRect(table->cellAt(r, table->columns() - 1).firstCursorPosition().block());
    lefts << last.left() + last.width() + (lefts.at(1 % lefts.size()) - first.left() - first.width());
    const double perUnit = device_->logicalDpiY() / 96.0;
    const QTextTableFormat format = table->format();
    // Collapsed borders lie inside the columns, with no spacing between them.
    const double between = format.borderCollapse() ? 0.0 : 2 * format.border() + format.cellSpacing();
    constexpr double kHair = 1.0 / 16;
    QList<double> units;
    int widest = 0;
    for (int c = 0; c + 1 < lefts.size(); ++c) {
        const double w = (lefts.at(c + 1) - lefts.at(c)) / perUnit - between;
        if (w <= 0)
            return;
        units << w + kHair / perUnit;
        if (w > units.at(widest))
            widest = c;
    }
    units[widest] -= units.size() * kHair / perUnit;
    for (double u : units)
        widths_ << QTextLength(QTextLength::FixedLength, u);
}

} // namespace ReportLayout
