#include "payments/SepaWriter.h"

#include "invoicing/BankAccount.h"

#include <QHash>
#include <QXmlStreamWriter>

#include <algorithm>

namespace SepaWriter {

namespace {

constexpr int kNameLength = 70; // the scheme's limit for names
constexpr int kRemittanceLength = 140;

bool inSepaSet(QChar c) {
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
        return true;
    switch (c.unicode()) {
    case u'/':
    case u'-':
    case u'?':
    case u':':
    case u'(':
    case u')':
    case u'.':
    case u',':
    case u'\'':
    case u'+':
    case u' ':
        return true;
    default:
        return false;
    }
}

QString amountText(Money m) {
    return m.toString(2);
}

} // namespace

QString msgId(int batch) {
    return QStringLiteral("PRIKAZ") + QString::number(batch);
}

QString pmtInfId(int batch) {
    return msgId(batch) + QStringLiteral("-1");
}

QString endToEndId(int batch, int n) {
    return msgId(batch) + u'-' + QString::number(n);
}

QString sepaText(const QString& text, int maxLength) {
    if (std::all_of(text.begin(), text.end(), inSepaSet))
        return text.simplified().left(maxLength).trimmed();
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (inSepaSet(c)) {
            out += c;
            continue;
        }
        // Letters that Unicode does not decompose into a base letter and a mark.
        static const QHash<QChar, QString> letters{
            {u'ß', QStringLiteral("ss")}, {u'Ł', QStringLiteral("L")},  {u'ł', QStringLiteral("l")},
            {u'Đ', QStringLiteral("D")},  {u'đ', QStringLiteral("d")},  {u'Ø', QStringLiteral("O")},
            {u'ø', QStringLiteral("o")},  {u'Æ', QStringLiteral("AE")}, {u'æ', QStringLiteral("ae")},
            {u'Œ', QStringLiteral("OE")}, {u'œ', QStringLiteral("oe")}, {u'ı', QStringLiteral("i")}};
        if (const auto it = letters.constFind(c); it != letters.constEnd()) {
            out += *it;
            continue;
        }
        if (c == u'&') {
            out += u'+';
            continue;
        }
        // A letter with its marks: the base letter alone when that is in the set.
        const QString base = QString(c).normalized(QString::NormalizationForm_KD);
        QString kept;
        for (QChar b : base)
            if (inSepaSet(b) && b != u' ')
                kept += b;
        out += kept.isEmpty() ? QStringLiteral(" ") : kept;
    }
    return out.simplified().left(maxLength).trimmed();
}

Result<QByteArray> document(const SepaOrder& order) {
    const auto fail = [](const QString& text) { return Result<QByteArray>::fail(text); };
    if (order.transfers.isEmpty())
        return fail(
            QStringLiteral("Příkaz nemá žádnou platbu s kladnou částkou, soubor SEPA nebyl vytvořen."));
    const QString debtorName = sepaText(order.debtorName, kNameLength);
    if (debtorName.isEmpty())
        return fail(QStringLiteral("Chybí název firmy (Nastavení programu, Firma)."));
    const QString own = QStringLiteral("Vlastní účet v EUR");
    const Result<QString> debtorIban = parseIban(order.debtorIban, own);
    if (!debtorIban)
        return fail(debtorIban.error() + QStringLiteral("\rDoplňte ho v okně Kurz, měny."));
    QString debtorBic;
    if (!order.debtorBic.trimmed().isEmpty()) {
        const Result<QString> b = parseBic(order.debtorBic, own);
        if (!b)
            return fail(b.error() + QStringLiteral("\rOpravte ho v okně Kurz, měny."));
        debtorBic = *b;
    }

    struct Checked {
        const SepaTransfer* t;
        QString name, iban, bic, remittance;
    };
    QList<Checked> checked;
    checked.reserve(order.transfers.size());
    Money sum;
    for (const SepaTransfer& t : order.transfers) {
        const QString payee = QStringLiteral("Dopravce ") + t.creditorName.trimmed();
        if (t.amount <= Money())
            return fail(payee + QStringLiteral(": částka ") + t.amount.toCzech(2) +
                        QStringLiteral(" není kladná."));
        Checked c{
            &t, sepaText(t.creditorName, kNameLength), {}, {}, sepaText(t.remittance, kRemittanceLength)};
        if (c.name.isEmpty())
            return fail(QStringLiteral("Platba ") + t.endToEndId + QStringLiteral(" nemá jméno příjemce."));
        const Result<QString> iban = parseIban(t.iban, payee);
        if (!iban)
            return fail(iban.error() + QStringLiteral("\rSoubor SEPA nebyl vytvořen."));
        c.iban = *iban;
        if (!t.bic.trimmed().isEmpty()) {
            const Result<QString> bic = parseBic(t.bic, payee);
            if (!bic)
                return fail(bic.error() + QStringLiteral("\rSoubor SEPA nebyl vytvořen."));
            c.bic = *bic;
        }
        sum += t.amount.roundedToPower(2);
        checked.append(c);
    }

    QByteArray out;
    out.reserve(600 + checked.size() * 520);
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    w.writeDefaultNamespace(QStringLiteral("urn:iso:std:iso:20022:tech:xsd:pain.001.001.03"));
    w.writeStartElement(QStringLiteral("Document"));
    w.writeStartElement(QStringLiteral("CstmrCdtTrfInitn"));

    const QString count = QString::number(checked.size());
    const QString ctrlSum = amountText(sum);
    w.writeStartElement(QStringLiteral("GrpHdr"));
    w.writeTextElement(QStringLiteral("MsgId"), order.msgId);
    w.writeTextElement(QStringLiteral("CreDtTm"),
                       order.created.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
    w.writeTextElement(QStringLiteral("NbOfTxs"), count);
    w.writeTextElement(QStringLiteral("CtrlSum"), ctrlSum);
    w.writeStartElement(QStringLiteral("InitgPty"));
    w.writeTextElement(QStringLiteral("Nm"), debtorName);
    w.writeEndElement(); // InitgPty
    w.writeEndElement(); // GrpHdr

    w.writeStartElement(QStringLiteral("PmtInf"));
    w.writeTextElement(QStringLiteral("PmtInfId"), order.pmtInfId);
    w.writeTextElement(QStringLiteral("PmtMtd"), QStringLiteral("TRF"));
    w.writeTextElement(QStringLiteral("NbOfTxs"), count);
    w.writeTextElement(QStringLiteral("CtrlSum"), ctrlSum);
    w.writeStartElement(QStringLiteral("PmtTpInf"));
    w.writeStartElement(QStringLiteral("SvcLvl"));
    w.writeTextElement(QStringLiteral("Cd"), QStringLiteral("SEPA"));
    w.writeEndElement(); // SvcLvl
    w.writeEndElement(); // PmtTpInf
    w.writeTextElement(QStringLiteral("ReqdExctnDt"), order.executionDate.toString(Qt::ISODate));
    w.writeStartElement(QStringLiteral("Dbtr"));
    w.writeTextElement(QStringLiteral("Nm"), debtorName);
    w.writeEndElement(); // Dbtr
    w.writeStartElement(QStringLiteral("DbtrAcct"));
    w.writeStartElement(QStringLiteral("Id"));
    w.writeTextElement(QStringLiteral("IBAN"), *debtorIban);
    w.writeEndElement(); // Id
    w.writeTextElement(QStringLiteral("Ccy"), QStringLiteral("EUR"));
    w.writeEndElement(); // DbtrAcct
    w.writeStartElement(QStringLiteral("DbtrAgt"));
    w.writeStartElement(QStringLiteral("FinInstnId"));
    if (debtorBic.isEmpty()) {
        w.writeStartElement(QStringLiteral("Othr"));
        w.writeTextElement(QStringLiteral("Id"), QStringLiteral("NOTPROVIDED"));
        w.writeEndElement(); // Othr
    } else {
        w.writeTextElement(QStringLiteral("BIC"), debtorBic);
    }
    w.writeEndElement(); // FinInstnId
    w.writeEndElement(); // DbtrAgt
    w.writeTextElement(QStringLiteral("ChrgBr"), QStringLiteral("SLEV"));

    for (const Checked& c : checked) {
        w.writeStartElement(QStringLiteral("CdtTrfTxInf"));
        w.writeStartElement(QStringLiteral("PmtId"));
        w.writeTextElement(QStringLiteral("EndToEndId"), c.t->endToEndId);
        w.writeEndElement(); // PmtId
        w.writeStartElement(QStringLiteral("Amt"));
        w.writeStartElement(QStringLiteral("InstdAmt"));
        w.writeAttribute(QStringLiteral("Ccy"), QStringLiteral("EUR"));
        w.writeCharacters(amountText(c.t->amount));
        w.writeEndElement(); // InstdAmt
        w.writeEndElement(); // Amt
        if (!c.bic.isEmpty()) {
            w.writeStartElement(QStringLiteral("CdtrAgt"));
            w.writeStartElement(QStringLiteral("FinInstnId"));
            w.writeTextElement(QStringLiteral("BIC"), c.bic);
            w.writeEndElement(); // FinInstnId
            w.writeEndElement(); // CdtrAgt
        }
        w.writeStartElement(QStringLiteral("Cdtr"));
        w.writeTextElement(QStringLiteral("Nm"), c.name);
        w.writeEndElement(); // Cdtr
        w.writeStartElement(QStringLiteral("CdtrAcct"));
        w.writeStartElement(QStringLiteral("Id"));
        w.writeTextElement(QStringLiteral("IBAN"), c.iban);
        w.writeEndElement(); // Id
        w.writeEndElement(); // CdtrAcct
        if (!c.remittance.isEmpty()) {
            w.writeStartElement(QStringLiteral("RmtInf"));
            w.writeTextElement(QStringLiteral("Ustrd"), c.remittance);
            w.writeEndElement(); // RmtInf
        }
        w.writeEndElement(); // CdtTrfTxInf
    }
    w.writeEndElement(); // PmtInf
    w.writeEndElement(); // CstmrCdtTrfInitn
    w.writeEndElement(); // Document
    w.writeEndDocument();
    return Result<QByteArray>::ok(out);
}

} // namespace SepaWriter
