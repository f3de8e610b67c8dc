#pragma once
#include "common/CzechFormat.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

// Values as a Czech reader expects them on paper: "1 210,00", "23.3.2021".
// The thousands separator is a no-break space (U+00A0), so that an amount never wraps.
namespace ReportFormat {

// The report engine formats through the programs' one Czech style.
using CzechFormat::Decimal;
using CzechFormat::kGroupSeparator;

inline QString czechNumber(const Decimal& value, int places) {
    return CzechFormat::number(value, places);
}
inline QString czechNumberText(const QVariant& value) {
    return CzechFormat::numberText(value);
}
inline QString czechAmount(const QVariant& value) {
    return CzechFormat::amount(value);
}
inline QString czechRate(const QVariant& value) {
    return CzechFormat::rate(value);
}
inline QString czechDate(const QDate& date) {
    return CzechFormat::date(date);
}
inline QString czechDateTime(const QDateTime& dateTime) {
    return CzechFormat::dateTime(dateTime);
}

// The firm and its town out of an address written on one line, "Name s.r.o., Street 1, 591 01 Town":
// "Name s.r.o., Town" (a legal form after the first comma stays with the name, the postcode goes).
// Text of at most two parts comes back as it is.
QString nameAndTown(const QString& address);

} // namespace ReportFormat
