#include "common/InvoiceRecap.h"

#include <functional>
#include <map>

namespace {

using Wide = __int128;

// n / d rounded half away from zero; d > 0.
Wide divideHalfAway(Wide n, Wide d) {
    const Wide q = n / d;
    const Wide r = n % d;
    if (2 * (r < 0 ? -r : r) >= d)
        return n < 0 ? q - 1 : q + 1;
    return q;
}

constexpr qint64 kRateScale = 1000000; // six places, as the KURZ columns keep the rate

// "24.735", "25,000", "1": the rate in millionths.
std::optional<qint64> rateUnits(const QString& text) {
    const QString t = text.trimmed();
    qint64 whole = 0;
    qint64 fraction = 0;
    int places = 0;
    bool mark = false;
    bool digits = false;
    for (QChar ch : t) {
        if (ch == u'.' || ch == u',') {
            if (mark)
                return std::nullopt;
            mark = true;
        } else if (ch >= u'0' && ch <= u'9') {
            digits = true;
            if (mark) {
                if (++places > 6)
                    return std::nullopt;
                fraction = fraction * 10 + (ch.unicode() - u'0');
            } else {
                whole = whole * 10 + (ch.unicode() - u'0');
                if (whole > 1000000000)
                    return std::nullopt;
            }
        } else {
            return std::nullopt;
        }
    }
    if (!digits)
        return std::nullopt;
    for (int i = places; i < 6; ++i)
        fraction *= 10;
    return whole * kRateScale + fraction;
}

// Money units (ten-thousandths) rounded to whole haléře, back in Money units.
Money toHaler(Wide tenThousandths, Wide divisor) {
    return Money::fromUnits(qint64(divideHalfAway(tenThousandths, divisor * 100) * 100));
}

Money vatOf(Money base, int rate) {
    return toHaler(Wide(base.units()) * rate, 100);
}

} // namespace

const RecapRate* InvoiceRecap::rate(int percent) const {
    for (const RecapRate& r : rates)
        if (r.rate == percent)
            return &r;
    return nullptr;
}

std::optional<Money> convertToCzk(Money amount, const QString& kurz) {
    const std::optional<qint64> rate = rateUnits(kurz);
    if (!rate)
        return std::nullopt;
    return toHaler(Wide(amount.units()) * *rate, kRateScale);
}

InvoiceRecap invoiceRecap(const QList<RecapLine>& lines, const QString& currency, const QString& kurz,
                          std::optional<Money> payable) {
    const bool czk = currency.trimmed().compare(QLatin1String("CZK"), Qt::CaseInsensitive) == 0;
    const auto inCzk = [&](Money amount) {
        return czk ? amount : convertToCzk(amount, kurz).value_or(Money());
    };
    std::map<int, Money, std::greater<>> bases;
    for (const RecapLine& line : lines)
        bases[line.rate] += line.base;

    InvoiceRecap r;
    for (const auto& [percent, base] : bases) {
        RecapRate rate;
        rate.rate = percent;
        rate.base = base;
        rate.vat = vatOf(rate.base, rate.rate);
        rate.baseCzk = inCzk(rate.base);
        rate.vatCzk = czk ? rate.vat : vatOf(rate.baseCzk, rate.rate);
        r.total += rate.base + rate.vat;
        r.totalCzk += rate.baseCzk + rate.vatCzk;
        r.rates.append(rate);
    }
    r.payable = payable ? *payable : roundHalfAway(r.total);
    r.rounding = r.payable - r.total;
    r.roundingCzk = inCzk(r.rounding);
    r.payableCzk = r.totalCzk + r.roundingCzk;
    return r;
}
