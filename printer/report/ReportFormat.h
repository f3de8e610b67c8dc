#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

// Values as a Czech reader expects them on paper: "1 210,00", "23.3.2021".
// The thousands separator is a no-break space (U+00A0), so that an amount never wraps.
namespace ReportFormat {

inline constexpr QChar kGroupSeparator = QChar(0x00A0);

// A fixed-point decimal: units of 10^-scale. Money is never a binary double here.
struct Decimal {
    qint64 units = 0;
    int scale = 0;

    // Parses "1210.5", "-3", " 12,40 " (a comma counts as the decimal point); nullopt otherwise.
    static std::optional<Decimal> parse(const QString& text);
    static std::optional<Decimal> fromVariant(const QVariant& value);
    Decimal rescaled(int newScale) const; // rounding half away from zero when shortening
    Decimal operator+(const Decimal& other) const;
    QString toPlain() const; // "1210.50"
};

// Czech number text with the given decimal places (half away from zero), grouped by thousands.
QString czechNumber(const Decimal& value, int places);
// As written by the database (decimal text or number), keeping its own decimal places; a value that
// is not a number comes back unchanged.
QString czechNumberText(const QVariant& value);
// Amount with exactly two decimal places: "1 210,00". Empty for a null or non-numeric value.
QString czechAmount(const QVariant& value);
// "d.m.yyyy" without leading zeros; empty for a null date.
QString czechDate(const QDate& date);
// A date-time: its date alone at midnight, else "d.m.yyyy h:mm".
QString czechDateTime(const QDateTime& dateTime);

// The firm and its town out of an address written on one line, "Name s.r.o., Street 1, 591 01 Town":
// "Name s.r.o., Town" (a legal form after the first comma stays with the name, the postcode goes).
// Text of at most two parts comes back as it is.
QString nameAndTown(const QString& address);

} // namespace ReportFormat
