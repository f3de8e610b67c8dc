#include "core/Overview.h"

#include "common/Clock.h"
#include "common/CzechFormat.h"
#include "common/Refusal.h"

Overview::Overview(Db& db, const Clock& clock) : store_(db), clock_(clock) {
    const QDate today = clock.today();
    year = today.year();
    fromMonth = QDate(today.year(), 1, 1);
    toMonth = QDate(today.year(), today.month(), 1);
}

QDate Overview::periodStart() const {
    if (byYear)
        return QDate(year, 1, 1);
    return QDate(fromMonth.year(), fromMonth.month(), 1);
}

QDate Overview::periodEnd() const {
    if (byYear)
        return QDate(year, 12, 31);
    return QDate(toMonth.year(), toMonth.month(), 1).addMonths(1).addDays(-1);
}

QString Overview::periodText() const {
    if (byYear)
        return QStringLiteral("rok %1").arg(year);
    const QDate a = periodStart();
    const QDate b = periodEnd();
    return monthTitle(a.year(), a.month()) + QStringLiteral("–") + monthTitle(b.year(), b.month());
}

QString Overview::monthTitle(int year, int month) {
    return QStringLiteral("%1/%2").arg(month).arg(year);
}

void Overview::refresh() {
    const QDate a = periodStart();
    const QDate b = periodEnd();
    if (!a.isValid() || !b.isValid())
        throw Refusal(QStringLiteral("Zadejte platné období."));
    if (b < a)
        throw Refusal(QStringLiteral("Období končí dříve, než začíná: měsíc „do“ musí být stejný nebo "
                                     "pozdější než měsíc „od“."));
    today_ = clock_.today();
    months_ = store_.monthSums(a, b);
    previous_ = store_.monthSums(a.addYears(-1), b.addYears(-1));
    payers_ = store_.revenueByPayer(a, b, kTopPayers);
    ageing_ = store_.receivablesAgeing(today_);
    payables_ = store_.payablesDue(today_, kPayableDays);
}

void Overview::openMonth(int index, OverviewLinks& links, bool previousYear) const {
    const auto& months = previousYear ? previous_ : months_;
    if (index >= 0 && index < months.size())
        links.showOrdersOfMonth(months[index].year, months[index].month);
}

void Overview::openBucket(int index, OverviewLinks& links) const {
    if (index < 0 || index >= ageing_.size())
        return;
    const auto bucket = ageing_[index].bucket;
    links.showReceivables(OverviewStore::bucketDueDates(bucket, today_), OverviewStore::bucketTitle(bucket) +
                                                                             QStringLiteral(" k ") +
                                                                             CzechFormat::date(today_));
}

void Overview::openPayable(int index, OverviewLinks& links) const {
    if (index < 0 || index >= payables_.size())
        return;
    const auto& c = payables_[index];
    links.showPayables(OverviewStore::payablesCondition(today_, kPayableDays, c.carrierId),
                       c.name + QStringLiteral(", splatné do ") +
                           CzechFormat::date(today_.addDays(kPayableDays)));
}
