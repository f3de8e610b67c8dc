#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

class Money;

// Every date, amount and rate the programs show or print, in one Czech style whatever the
// system locale: dates "4.1.2027", amounts "15 488,00", rates "24,3". The thousands separator
// is a no-break space (U+00A0), so that a number never wraps.
namespace CzechFormat {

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
QString number(const Decimal& value, int places);
// As written by the database (decimal text or number), keeping its own decimal places; a value that
// is not a number comes back unchanged.
QString numberText(const QVariant& value);
// Amount with exactly two decimal places: "1 210,00". Empty for a null or non-numeric value.
QString amount(const QVariant& value);
QString amount(const Money& value);
// A rate: decimal comma, its own decimal places without trailing zeros ("24,3", "1",
// "25,12345"). Empty for a null value; text that is not a number unchanged.
QString rate(const QVariant& value);
QString rate(const Money& value);
// "d.m.yyyy" without leading zeros; empty for a null date.
QString date(const QDate& date);
// A date-time: its date alone at midnight, else "d.m.yyyy h:mm".
QString dateTime(const QDateTime& dateTime);
// A date-time with its seconds, "d.m.yyyy h:mm:ss" (logs and stamps).
QString dateTimeSeconds(const QDateTime& dateTime);
// The format of every date edit: "d.M.yyyy".
QString dateEditFormat();

} // namespace CzechFormat
