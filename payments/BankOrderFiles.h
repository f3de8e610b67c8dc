#pragma once
#include "common/Db.h"
#include "common/Result.h"
#include "payments/BankPayment.h"

#include <QDate>
#include <QList>
#include <QString>

// Writes one stored payment-order batch as the bank files: "abo.txt" and "cfd.txt" in the
// program folder and the copy of "abo.txt" for the bank, <base name>.kpc.
class BankOrderFiles {
public:
    explicit BankOrderFiles(Db& db) : db_(db) {}

    // The payments of batch `cipri` that reach a bank file (CASTKA above 0), in id order.
    QList<BankPayment> batch(int cipri);

    // Writes the three files; every file is written under a temporary name and renamed when
    // complete. Returns the path of the bank's file, or a Czech message saying which file could
    // not be written (a missing bank folder among them); database errors throw DbError.
    Result<QString> write(int cipri, const QString& programFolder, const QString& baseName,
                          const QDate& today, const QString& firmName);

private:
    Db& db_;
};
