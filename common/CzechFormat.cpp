#include "common/CzechFormat.h"

#include "common/Money.h"
#include "common/ValueKind.h"

#include <QRegularExpression>

namespace CzechFormat {

namespace {

qint64 pow10(int n) {
    qint64 r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

QString grouped(const QString& digits) {
    QString out;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += kGroupSeparator;
        out += digits.at(i);
    }
    return out;
}

QString rateOf(Decimal d) {
    while (d.scale > 0 && d.units % 10 == 0) {
        d.units /= 10;
        --d.scale;
    }
    return number(d, d.scale);
}

} // namespace

std::optional<Decimal> Decimal::parse(const QString& text) {
    static const QRegularExpression re(
        QRegularExpression::anchoredPattern(QStringLiteral("\\s*([+-]?)(\\d*)(?:[.,](\\d*))?\\s*")));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    QString whole = m.captured(2);
    QString frac = m.captured(3);
    if (whole.isEmpty() && frac.isEmpty())
        return std::nullopt;
    if (frac.size() > 8)
        frac.truncate(8);
    if (whole.size() + frac.size() > 18)
        return std::nullopt;
    Decimal d;
    d.scale = int(frac.size());
    d.units = (whole.isEmpty() ? 0 : whole.toLongLong()) * pow10(d.scale) +
              (frac.isEmpty() ? 0 : frac.toLongLong());
    if (m.captured(1) == QLatin1String("-"))
        d.units = -d.units;
    return d;
}

std::optional<Decimal> Decimal::fromVariant(const QVariant& value) {
    if (value.isNull() || !value.isValid())
        return std::nullopt;
    switch (valueKindOf(value.metaType())) {
    case ValueKind::Integer:
        return Decimal{value.toLongLong(), 0};
    case ValueKind::Decimal:
        // Only computed values come as doubles; the database's decimals come as text.
        return parse(QString::number(value.toDouble(), 'f', 4));
    default:
        return parse(value.toString());
    }
}

Decimal Decimal::rescaled(int newScale) const {
    if (newScale >= scale)
        return Decimal{units * pow10(newScale - scale), newScale};
    const qint64 div = pow10(scale - newScale);
    qint64 q = units / div;
    const qint64 r = units % div;
    if (2 * (r < 0 ? -r : r) >= div)
        q += units < 0 ? -1 : 1;
    return Decimal{q, newScale};
}

Decimal Decimal::operator+(const Decimal& other) const {
    const int s = qMax(scale, other.scale);
    return Decimal{rescaled(s).units + other.rescaled(s).units, s};
}

QString Decimal::toPlain() const {
    const qint64 a = units < 0 ? -units : units;
    QString t = QString::number(a / pow10(scale));
    if (scale > 0)
        t += u'.' + QString::number(a % pow10(scale)).rightJustified(scale, u'0');
    return (units < 0 ? QStringLiteral("-") : QString()) + t;
}

QString number(const Decimal& value, int places) {
    const Decimal d = value.rescaled(places);
    const qint64 a = d.units < 0 ? -d.units : d.units;
    QString t = grouped(QString::number(a / pow10(places)));
    if (places > 0)
        t += u',' + QString::number(a % pow10(places)).rightJustified(places, u'0');
    return (d.units < 0 ? QStringLiteral("-") : QString()) + t;
}

QString numberText(const QVariant& value) {
    if (value.isNull())
        return {};
    const std::optional<Decimal> d = Decimal::fromVariant(value);
    if (!d)
        return value.toString();
    return number(*d, d->scale);
}

QString amount(const QVariant& value) {
    const std::optional<Decimal> d = Decimal::fromVariant(value);
    return d ? number(*d, 2) : QString();
}

QString amount(const Money& value) {
    return number(Decimal{value.units(), Money::kDecimals}, 2);
}

QString rate(const QVariant& value) {
    if (value.isNull())
        return {};
    const std::optional<Decimal> d = Decimal::fromVariant(value);
    return d ? rateOf(*d) : value.toString();
}

QString rate(const Money& value) {
    return rateOf(Decimal{value.units(), Money::kDecimals});
}

QString date(const QDate& date) {
    return date.isValid() ? date.toString(dateEditFormat()) : QString();
}

QString dateTime(const QDateTime& dateTime) {
    if (!dateTime.isValid())
        return {};
    if (dateTime.time() == QTime(0, 0))
        return date(dateTime.date());
    return dateTime.toString(QStringLiteral("d.M.yyyy H:mm"));
}

QString dateTimeSeconds(const QDateTime& dateTime) {
    return dateTime.isValid() ? dateTime.toString(QStringLiteral("d.M.yyyy H:mm:ss")) : QString();
}

QString dateEditFormat() {
    return QStringLiteral("d.M.yyyy");
}

} // namespace CzechFormat
