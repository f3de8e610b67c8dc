#include "payments/AboWriter.h"

#include <algorithm>

QStringList AboWriter::lines(const QList<BankPayment>& payments, const QDate& written,
                             const QString& firmName) {
    QStringList out;
    out.reserve(payments.size() + 3 * (payments.size() / kGroupSize + 1) + 3);
    out << QStringLiteral("UHL1") + written.toString(QStringLiteral("ddMMyy")) +
               firmName.left(20).leftJustified(20, u' ') + QStringLiteral("0000000000001999");
    out << QStringLiteral("1 1501 001000 ") + (payments.isEmpty() ? QString() : payments.first().ownBankCode);
    for (qsizetype start = 0; start < payments.size(); start += kGroupSize) {
        const qsizetype end = std::min(payments.size(), start + kGroupSize);
        qint64 total = 0;
        for (qsizetype i = start; i < end; ++i)
            total += halereValue(payments[i].amount);
        const BankPayment& first = payments[start];
        out << QStringLiteral("2 ") + first.ownAccount + u' ' + QString::number(total) + u' ' +
                   first.payDate.toString(QStringLiteral("ddMMyy"));
        for (qsizetype i = start; i < end; ++i) {
            const BankPayment& p = payments[i];
            out << p.account + u' ' + halere(p.amount) + u' ' + p.vs + u' ' + p.bankCode +
                       QStringLiteral("0308 ") + p.porcis;
        }
        out << QStringLiteral("3 +");
    }
    out << QStringLiteral("5 +");
    return out;
}
