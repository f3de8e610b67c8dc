#include "payments/AboWriter.h"

#include <algorithm>

void AboWriter::write(BankFileText& out, const QList<BankPayment>& payments, const QDate& written,
                      const QString& firmName) {
    out << u"UHL1" << written.toString(QStringLiteral("ddMMyy")) << firmName.left(20).leftJustified(20, u' ')
        << u"0000000000001999";
    out.endLine();
    out << u"1 1501 001000 ";
    if (!payments.isEmpty())
        out << payments.first().ownBankCode;
    out.endLine();
    // The batch's payments share their date as a rule: its text is made once.
    QDate shownDate;
    QString dateText;
    for (qsizetype start = 0; start < payments.size(); start += kGroupSize) {
        const qsizetype end = std::min(payments.size(), start + kGroupSize);
        qint64 total = 0;
        for (qsizetype i = start; i < end; ++i)
            total += halereValue(payments[i].amount);
        const BankPayment& first = payments[start];
        if (first.payDate != shownDate || dateText.isEmpty()) {
            shownDate = first.payDate;
            dateText = first.payDate.toString(QStringLiteral("ddMMyy"));
        }
        out << u"2 " << first.ownAccount << ' ' << total << ' ' << dateText;
        out.endLine();
        for (qsizetype i = start; i < end; ++i) {
            const BankPayment& p = payments[i];
            out << p.account << ' ' << halereValue(p.amount) << ' ' << p.vs << ' ' << p.bankCode << u"0308 "
                << p.porcis;
            out.endLine();
        }
        out << u"3 +";
        out.endLine();
    }
    out << u"5 +";
    out.endLine();
}
