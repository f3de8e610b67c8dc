#include "payments/CfdWriter.h"

QString CfdWriter::accountField(const QString& account) {
    if (!account.contains(u'-'))
        return u' ' + account;
    QString a = account;
    return a.replace(u'-', u' ');
}

QStringList CfdWriter::lines(const QList<BankPayment>& payments, const QString& firmName) {
    QStringList out;
    out.reserve(payments.size() * 8);
    int n = 0;
    for (const BankPayment& p : payments) {
        out << QStringLiteral("HD:11 ") + p.payDate.toString(QStringLiteral("yyMMdd")) + u' ' +
                   p.ownBankCode + u' ' + QString::number(++n) + u' ' + p.bankCode;
        out << QStringLiteral("KC:") + halere(p.amount) + QStringLiteral(" 000000 ") + p.currency;
        out << QStringLiteral("UD:") + accountField(p.ownAccount);
        out << QStringLiteral("DI:") + firmName;
        out << QStringLiteral("UK:") + accountField(p.account);
        out << QStringLiteral("AK:") + p.porcis;
        out << QStringLiteral("KI:abc");
        out << QStringLiteral("ZK:") + p.vs;
    }
    return out;
}
