#pragma once
#include "payments/BankFile.h"
#include "payments/BankPayment.h"

#include <QList>
#include <QStringList>

// The line-tagged form of a batch's payments ("cfd.txt"): eight lines per payment, numbered from 1.
class CfdWriter {
public:
    static void write(BankFileText& out, const QList<BankPayment>& payments, const QString& firmName);
    // An account for the "UD:" / "UK:" lines: "-" becomes a blank; an account without a prefix
    // gets a blank in front ("208 6613095841", " 2000145399").
    static QString accountField(const QString& account);
};
