#include "common/Money.h"

#include "common/ValueKind.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace {

using Wide = __int128;

qint64 saturate(Wide v) {
    if (v > Wide(std::numeric_limits<qint64>::max()))
        return std::numeric_limits<qint64>::max();
    if (v < Wide(std::numeric_limits<qint64>::min()))
        return std::numeric_limits<qint64>::min();
    return qint64(v);
}

// n / d rounded half away from zero (d > 0 or d < 0).
Wide divideHalfAway(Wide n, Wide d) {
    Wide q = n / d;
    Wide r = n % d;
    if (r < 0)
        r = -r;
    const Wide absD = d < 0 ? -d : d;
    if (2 * r >= absD)
        q += ((n < 0) != (d < 0)) ? -1 : 1;
    return q;
}

Wide pow10(int k) {
    Wide p = 1;
    while (k-- > 0)
        p *= 10;
    return p;
}

bool isBlank(QChar c) {
    return c == u' ' || c == QChar(0x00A0) || c == QChar(0x202F);
}

} // namespace

std::optional<Money> Money::parse(const QString& text) {
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t.at(i) == u'-' || t.at(i) == u'+')) {
        negative = t.at(i) == u'-';
        ++i;
    }
    Wide whole = 0;
    Wide fraction = 0; // the first kDecimals + 1 decimals
    int fractionDigits = 0;
    int digits = 0;
    bool inFraction = false;
    bool lastWasDigit = false;
    for (; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c.isDigit() && c.unicode() < 128) {
            const int v = c.unicode() - '0';
            if (inFraction) {
                if (fractionDigits < kDecimals + 1) {
                    fraction = fraction * 10 + v;
                    ++fractionDigits;
                }
            } else {
                whole = whole * 10 + v;
                if (whole > Wide(std::numeric_limits<qint64>::max() / kScale))
                    return std::nullopt;
            }
            ++digits;
            lastWasDigit = true;
        } else if ((c == u'.' || c == u',') && !inFraction) {
            inFraction = true;
            lastWasDigit = false;
        } else if (isBlank(c) && !inFraction && lastWasDigit && i + 1 < t.size() && t.at(i + 1).isDigit()) {
            lastWasDigit = false; // a blank between digit groups
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0)
        return std::nullopt;
    while (fractionDigits < kDecimals + 1) {
        fraction *= 10;
        ++fractionDigits;
    }
    // fraction now holds five decimals; the fifth decides the rounding.
    Wide units = whole * kScale + fraction / 10;
    if (fraction % 10 >= 5)
        ++units;
    if (units > Wide(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    return Money(qint64(negative ? -units : units));
}

std::optional<Money> Money::fromVariant(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return Money();
    switch (valueKindOf(value.metaType())) {
    case ValueKind::Integer:
        return fromWhole(value.toLongLong());
    case ValueKind::Decimal: {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            return std::nullopt;
        return parse(QString::number(d, 'f', QLocale::FloatingPointShortest));
    }
    default:
        return parse(value.toString());
    }
}

Money Money::fromDouble(double value) {
    if (!std::isfinite(value))
        return Money();
    return parse(QString::number(value, 'f', QLocale::FloatingPointShortest)).value_or(Money());
}

Money Money::roundedToPower(int d) const {
    if (d >= kDecimals)
        return *this;
    const int drop = kDecimals - d;
    if (drop > 19)
        return Money();
    const Wide p = pow10(drop);
    return Money(saturate(divideHalfAway(units_, p) * p));
}

Money Money::operator*(Money o) const {
    return Money(saturate(divideHalfAway(Wide(units_) * o.units_, kScale)));
}

Money Money::operator/(Money o) const {
    if (o.units_ == 0)
        return Money();
    return Money(saturate(divideHalfAway(Wide(units_) * kScale, o.units_)));
}

QString Money::toString(int decimals) const {
    decimals = qBound(0, decimals, kDecimals);
    const qint64 rounded = roundedToPower(decimals).units_;
    const bool negative = rounded < 0;
    const quint64 a = negative ? quint64(0) - quint64(rounded) : quint64(rounded);
    QString out;
    if (negative)
        out += u'-';
    out += QString::number(a / kScale);
    if (decimals > 0)
        out += u'.' + QString::number(a % kScale).rightJustified(kDecimals, u'0').left(decimals);
    return out;
}

QString Money::toCzech(int decimals) const {
    const QLocale czech(QLocale::Czech);
    const QString plain = toString(decimals);
    const bool negative = plain.startsWith(u'-');
    const QString body = negative ? plain.mid(1) : plain;
    const qsizetype dot = body.indexOf(u'.');
    const QString whole = dot < 0 ? body : body.left(dot);
    QString out = negative ? QStringLiteral("-") : QString();
    out += czech.toString(whole.toLongLong());
    if (dot >= 0)
        out += czech.decimalPoint() + body.mid(dot + 1);
    return out;
}

Money roundHalfAway(Money x) {
    return x.roundedToPower(0);
}

Money roundToPower(int d, Money x) {
    return x.roundedToPower(d);
}
