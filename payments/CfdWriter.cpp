#include "payments/CfdWriter.h"

QString CfdWriter::accountField(const QString& account) {
    if (!account.contains(u'-'))
        return u' ' + account;
    QString a = account;
    return a.replace(u'-', u' ');
}

void CfdWriter::write(BankFileText& out, const QList<BankPayment>& payments, const QString& firmName) {
    // The batch's payments share their date as a rule: its text is made once.
    QDate shownDate;
    QString dateText;
    qint64 n = 0;
    for (const BankPayment& p : payments) {
        if (p.payDate != shownDate || dateText.isEmpty()) {
            shownDate = p.payDate;
            dateText = p.payDate.toString(QStringLiteral("yyMMdd"));
        }
        out << u"HD:11 " << dateText << ' ' << p.ownBankCode << ' ' << ++n << ' ' << p.bankCode;
        out.endLine();
        out << u"KC:" << halereValue(p.amount) << u" 000000 " << p.currency;
        out.endLine();
        out << u"UD:" << accountField(p.ownAccount);
        out.endLine();
        out << u"DI:" << firmName;
        out.endLine();
        out << u"UK:" << accountField(p.account);
        out.endLine();
        out << u"AK:" << p.porcis;
        out.endLine();
        out << u"KI:abc";
        out.endLine();
        out << u"ZK:" << p.vs;
        out.endLine();
    }
}
