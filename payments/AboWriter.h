#pragma once
#include "payments/BankFile.h"
#include "payments/BankPayment.h"

#include <QDate>
#include <QList>
#include <QString>

// The payment-order file of Czech banks (ABO): a file header, the accounting-file header, then
// the payments in groups of at most 25 items, each group with its header (own account, total in
// haléře, payment date) and its end "3 +", and the file end "5 +". Windows-1250, every line ended
// by CR LF.
class AboWriter {
public:
    static constexpr int kGroupSize = 25;

    // The file for the payments in reading order, written on `written`, with the firm's name
    // left-aligned in 20 characters (cut when longer).
    static void write(BankFileText& out, const QList<BankPayment>& payments, const QDate& written,
                      const QString& firmName);
};
