#pragma once
#include "common/Money.h"
#include "common/Result.h"
#include "partners/VatRegister.h"

#include <QDateTime>
#include <QMap>
#include <QStringList>

class Clock;
class Db;

// What is known of one DIČ: the register's answer of today, else the last one kept (the
// register could not be reached), else nothing.
struct VatVerdict {
    QString dic;
    bool known = false; // an answer, today's or an earlier one
    bool fresh = false; // asked now (or earlier today)
    VatPayerStatus status;
    QDateTime checkedAt;
    QString serviceError; // why the register was not asked now (empty when it was)

    // "ověřeno 3.1.2027" (the day of the answer used) or "neověřeno".
    QString stateText() const;
};

// The check behind "Přijatá faktura" and the payment-order batch: answers of the register
// cached per DIČ and day in registr_dph. A register that cannot be reached never stops the work:
// the last answer kept is used and marked, or the DIČ stays unverified.
class VatRegisterCheck {
public:
    // settings: the register's address (a refusal of it counts as an unreachable register).
    VatRegisterCheck(Db& db, const Clock& clock, Result<VatServiceSettings> settings);

    // The verdicts of the DIČ (normalized by normalizedCzechDic; others are left out), asking
    // the register once for all that have no answer of today.
    QMap<QString, VatVerdict> check(const QStringList& dics);
    VatVerdict check(const QString& dic);

    // The reason to warn of a payment of amountCzk (the invoice's total in CZK) to this account
    // (Czech form and/or IBAN), empty when there is none: an unreliable payer, or an account the
    // payer has not published when the amount is above the limit. An unverified DIČ gives none.
    QString warning(const VatVerdict& verdict, const QString& account, const QString& iban,
                    Money amountCzk) const;

    // The line a window shows for a carrier's DIČ: the warning (warn = true, shown red), else
    // the state of the payer and of the account; empty when the DIČ is no Czech one.
    struct Notice {
        QString text;
        bool warn = false;
    };
    Notice notice(const VatVerdict& verdict, const QString& account, const QString& iban,
                  Money amountCzk) const;

    qint64 limitCzk() const;

private:
    Db& db_;
    const Clock& clock_;
    Result<VatServiceSettings> settings_;
};
