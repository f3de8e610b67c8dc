#pragma once
#include "common/Money.h"

#include <QDate>
#include <QList>
#include <QString>

// One payment of a stored payment-order batch, as the bank files need it (a saldo_prikaz row).
struct BankPayment {
    QString ownBankCode; // BKOD_BANKY
    QString ownAccount;  // BUCET: prefix "-" number, or the number alone
    QString account;     // UCET: the counter-account without its bank code, same form
    QString bankCode;    // KOD_BANKY: the counter-account's bank code
    Money amount;        // CASTKA
    QString currency;    // MENA
    QString vs;          // VS
    QString porcis;      // PORCIS, the received invoice's order key
    QDate payDate;       // ZAPLATIT
};

// The amount in haléře as the bank files write it: absolute value, rounded to a whole haléř,
// plain digits without sign or leading zeros (1 000,00 -> "100000", 0,29 -> "29").
QString halere(Money amount);
// The same as a number, for group totals.
qint64 halereValue(Money amount);
