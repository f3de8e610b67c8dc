#pragma once
#include <QString>
#include <QVariant>

#include <compare>
#include <optional>

// An amount in fixed point with four decimal places (the precision of currency arithmetic),
// kept as a whole number of ten-thousandths. Amounts never pass through a binary double:
// they come from decimal text (database DECIMAL columns, edits) and go back as decimal text.
class Money {
public:
    static constexpr int kDecimals = 4;
    static constexpr qint64 kScale = 10000;

    constexpr Money() = default;
    static constexpr Money fromUnits(qint64 tenThousandths) { return Money(tenThousandths); }
    static constexpr Money fromWhole(qint64 whole) { return Money(whole * kScale); }
    // Decimal text with "." or "," as the decimal mark, an optional sign and blanks (also
    // non-breaking ones) between digit groups: "1234.5", "-0,25", "1 234,50". Digits beyond
    // the fourth decimal are rounded half away from zero. Nothing for anything else.
    static std::optional<Money> parse(const QString& text);
    // A value read from the database: decimal text, a whole number or (for a column the driver
    // hands over as double) the shortest decimal form of that double. Null gives zero.
    static std::optional<Money> fromVariant(const QVariant& value);
    // The nearest amount to a double, through its shortest decimal form (0.1 stays 0.1).
    static Money fromDouble(double value);

    constexpr qint64 units() const { return units_; }
    double toDouble() const { return double(units_) / kScale; }
    // Decimal text with "." and exactly `decimals` places (0 to 4), rounded half away from
    // zero: the form bound into SQL and written to files ("1234.50", "-0.25").
    QString toString(int decimals = 2) const;
    // Czech display: digit groups separated by a non-breaking space, decimal comma.
    QString toCzech(int decimals = 2) const;

    // Rounded to d decimal places, half away from zero; a negative d rounds to tens (-1),
    // hundreds (-2), ... Places beyond the fourth change nothing.
    Money roundedToPower(int d) const;

    constexpr Money operator-() const { return Money(-units_); }
    constexpr Money operator+(Money o) const { return Money(units_ + o.units_); }
    constexpr Money operator-(Money o) const { return Money(units_ - o.units_); }
    Money& operator+=(Money o) {
        units_ += o.units_;
        return *this;
    }
    Money& operator-=(Money o) {
        units_ -= o.units_;
        return *this;
    }
    constexpr Money operator*(qint64 n) const { return Money(units_ * n); }
    // Product of two amounts (amount times rate), rounded half away to four places.
    Money operator*(Money o) const;
    // Quotient rounded half away to four places; division by zero gives zero.
    Money operator/(Money o) const;
    constexpr auto operator<=>(const Money&) const = default;
    constexpr bool isZero() const { return units_ == 0; }

private:
    constexpr explicit Money(qint64 units) : units_(units) {}
    qint64 units_ = 0;
};

// The whole number nearest to x, halves away from zero (2.5 -> 3, -2.5 -> -3).
Money roundHalfAway(Money x);
// x rounded to d decimal places half away from zero (d = -2: to whole hundreds).
Money roundToPower(int d, Money x);
