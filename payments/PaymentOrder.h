#pragma once
#include "common/Money.h"
#include "common/Result.h"

#include <QDate>
#include <QDateTime>
#include <QString>

// The rules of a payment order that need no database.
namespace PaymentOrder {

// The bank pays on working days: a payment date on a Saturday or Sunday is refused with
// "chybné datum úhrady (víkend)". Public holidays pass.
Result<void> checkPayDate(const QDate& payDate);

// The base name of the bank's file: the bank folder, the own bank code, "_" and the time as
// "yymmdd_hhnn" (0100_240315_1030).
QString bankFileBaseName(const QString& bankFolder, const QString& bankCode, const QDateTime& now);

// The question before a batch is stored: count, sum, currency, the payment date as shown and
// the bank, on three lines.
QString confirmationText(int count, Money sum, const QString& currency, const QString& payDateText,
                         const QString& bankName);

// Sums as the bottom bar shows them: thousands separated, two decimals.
QString sumText(Money sum);

} // namespace PaymentOrder
