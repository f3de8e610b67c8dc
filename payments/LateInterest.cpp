#include "payments/LateInterest.h"

#include "common/CzechFormat.h"

namespace LateInterest {

Money margin() {
    return Money::fromWhole(8);
}

Money flatCosts() {
    return Money::fromWhole(1200);
}

QDate delayStart(const QDate& due) {
    return due.addDays(1);
}

QDate halfYearStart(const QDate& date) {
    return QDate(date.year(), date.month() <= 6 ? 1 : 7, 1);
}

std::optional<Money> repoRateOn(const std::vector<RepoRate>& history, const QDate& date) {
    std::optional<Money> found;
    QDate foundFrom;
    for (const RepoRate& r : history)
        if (r.validFrom.isValid() && r.validFrom <= date && (!found || r.validFrom > foundFrom)) {
            found = r.rate;
            foundFrom = r.validFrom;
        }
    return found;
}

Result<Money> annualRate(const std::vector<RepoRate>& history, const QDate& due) {
    if (!due.isValid())
        return Result<Money>::fail(
            QStringLiteral("Faktura nemá datum splatnosti, úrok z prodlení nelze spočítat."));
    const QDate fixing = halfYearStart(delayStart(due));
    const std::optional<Money> repo = repoRateOn(history, fixing);
    if (!repo)
        return Result<Money>::fail(QStringLiteral("Chybí repo sazba ČNB platná k ") +
                                   CzechFormat::date(fixing) +
                                   QStringLiteral(", úrok z prodlení nelze spočítat. Doplňte ji v přehledu "
                                                  "„Repo sazby ČNB“."));
    return Result<Money>::ok(*repo + margin());
}

int daysOverdue(const QDate& due, const QDate& asOf) {
    if (!due.isValid() || !asOf.isValid())
        return 0;
    return int(std::max<qint64>(0, due.daysTo(asOf)));
}

Money interest(Money amountLeft, Money annualRatePercent, int days) {
    if (amountLeft.units() <= 0 || days <= 0 || annualRatePercent.units() <= 0)
        return Money();
    // units x rate units x days / (100 % x 365 days x the rate's scale), to whole haléře (100 units).
    const __int128 numerator = __int128(amountLeft.units()) * annualRatePercent.units() * days;
    const __int128 divisor = __int128(100) * 365 * Money::kScale * 100;
    __int128 halere = numerator / divisor;
    if ((numerator % divisor) * 2 >= divisor)
        ++halere;
    return Money::fromUnits(qint64(halere) * 100);
}

} // namespace LateInterest
