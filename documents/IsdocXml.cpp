#include "documents/IsdocXml.h"

#include "common/Refusal.h"

#include <QRegularExpression>
#include <QUuid>
#include <QXmlStreamWriter>

#include <functional>

namespace {

const QString kNamespace = QStringLiteral("http://isdoc.cz/namespace/2013");

// Characters XML 1.0 cannot carry become blanks (a control character typed into a name).
QString xmlText(const QString& s) {
    QString out = s;
    for (QChar& ch : out)
        if ((ch.unicode() < 0x20 && ch != u'\t' && ch != u'\n' && ch != u'\r') || ch.unicode() == 0xfffe ||
            ch.unicode() == 0xffff)
            ch = u' ';
    return out.trimmed();
}

QString isoDate(const QDate& d) {
    return d.toString(Qt::ISODate);
}

// "Škroupova 1234/5" -> {"Škroupova", "1234/5"}: the last word holding a digit is the number.
std::pair<QString, QString> streetAndNumber(const QString& street) {
    const QString s = street.simplified();
    const qsizetype blank = s.lastIndexOf(u' ');
    const QString last = s.mid(blank + 1);
    if (blank > 0 && last.contains(QRegularExpression(QStringLiteral("[0-9]"))))
        return {s.left(blank), last};
    return {s, QString()};
}

// "591 01 Žďár nad Sázavou" -> {"59101", "Žďár nad Sázavou"}; a town without a postcode stays whole.
std::pair<QString, QString> postcodeAndTown(const QString& town) {
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{3})\\s?(\\d{2})\\s+(.*)$"));
    const auto m = re.match(town);
    if (m.hasMatch())
        return {m.captured(1) + m.captured(2), m.captured(3).trimmed()};
    return {QString(), town.trimmed()};
}

// The country of a party: the prefix of its VAT number, the Czech Republic without one.
std::pair<QString, QString> country(const QString& dic) {
    static const QRegularExpression prefix(QStringLiteral("^([A-Z]{2})"));
    const auto m = prefix.match(dic.trimmed().toUpper());
    const QString code = m.hasMatch() ? m.captured(1) : QStringLiteral("CZ");
    static const QList<std::pair<QString, QString>> names{
        {QStringLiteral("CZ"), QStringLiteral("Česká republika")},
        {QStringLiteral("SK"), QStringLiteral("Slovensko")},
        {QStringLiteral("DE"), QStringLiteral("Německo")},
        {QStringLiteral("AT"), QStringLiteral("Rakousko")},
        {QStringLiteral("PL"), QStringLiteral("Polsko")},
        {QStringLiteral("HU"), QStringLiteral("Maďarsko")},
    };
    for (const auto& [c, name] : names)
        if (c == code)
            return {c, name};
    return {code, code};
}

// The account as printed, "19-2000145399/0800": number and bank code apart.
std::pair<QString, QString> accountAndBankCode(const QString& account) {
    const QString s = QString(account).remove(u' ');
    const qsizetype slash = s.lastIndexOf(u'/');
    if (slash < 0)
        return {s, QString()};
    return {s.left(slash), s.mid(slash + 1)};
}

class Writer {
public:
    Writer(const IsdocInvoiceData& inv, QByteArray* out) : inv_(inv), x_(out) {}

    void text(const char* name, const QString& value) {
        x_.writeTextElement(QLatin1String(name), xmlText(value));
    }
    void element(const char* name, const std::function<void()>& body) {
        x_.writeStartElement(QLatin1String(name));
        body();
        x_.writeEndElement();
    }
    // An amount in CZK with, for a foreign invoice, its counterpart in the invoice's currency
    // (the element ending in "Curr") before or after it, as the format orders them.
    void amount(const char* name, const IsdocAmount& a, bool currFirst) {
        const QString curr = QLatin1String(name) + QStringLiteral("Curr");
        if (currFirst && inv_.foreign())
            x_.writeTextElement(curr, a.curr.toString(2));
        x_.writeTextElement(QLatin1String(name), a.local.toString(2));
        if (!currFirst && inv_.foreign())
            x_.writeTextElement(curr, a.curr.toString(2));
    }

    void party(const QString& ico, const QString& name, const QString& street, const QString& postcode,
               const QString& town, const QString& dic, const std::function<void()>& rest) {
        element("Party", [&] {
            element("PartyIdentification", [&] { text("ID", ico); });
            element("PartyName", [&] { text("Name", name); });
            element("PostalAddress", [&] {
                const auto [streetName, number] = streetAndNumber(street);
                text("StreetName", streetName);
                text("BuildingNumber", number);
                text("CityName", town);
                text("PostalZone", QString(postcode).remove(u' '));
                // A pair, not a structured binding: the lambda captures it (Clang 14 cannot
                // capture a binding).
                const std::pair<QString, QString> land = country(dic);
                element("Country", [&] {
                    text("IdentificationCode", land.first);
                    text("Name", land.second);
                });
            });
            if (!dic.trimmed().isEmpty())
                element("PartyTaxScheme", [&] {
                    text("CompanyID", dic.trimmed());
                    text("TaxScheme", QStringLiteral("VAT"));
                });
            if (rest)
                rest();
        });
    }

    QXmlStreamWriter& xml() { return x_; }

private:
    const IsdocInvoiceData& inv_;
    QXmlStreamWriter x_;
};

} // namespace

QByteArray isdocXml(const IsdocInvoiceData& inv, const DorvaIni::FirmDetails& firm) {
    if (!inv.issued.isValid())
        throw Refusal(QStringLiteral("Faktura ") + inv.number +
                      QStringLiteral(" nemá datum vystavení, soubor ISDOC nelze vytvořit."));
    if (inv.lines.isEmpty())
        throw Refusal(QStringLiteral("Faktura ") + inv.number +
                      QStringLiteral(" nemá žádné řádky, soubor ISDOC nelze vytvořit."));
    if (QUuid::fromString(inv.uuid).isNull())
        throw Refusal(QStringLiteral("Faktura ") + inv.number +
                      QStringLiteral(" nemá identifikátor UUID, soubor ISDOC nelze vytvořit."));

    QByteArray out;
    Writer w(inv, &out);
    QXmlStreamWriter& x = w.xml();
    x.setAutoFormatting(true);
    x.setAutoFormattingIndent(2);
    x.writeStartDocument();
    x.writeDefaultNamespace(kNamespace);
    x.writeStartElement(kNamespace, QStringLiteral("Invoice"));
    x.writeAttribute(QStringLiteral("version"), QStringLiteral("6.0.2"));
    w.text("DocumentType", QStringLiteral("1"));
    w.text("ID", inv.number);
    w.text("UUID", inv.uuid);
    w.text("IssuingSystem", QStringLiteral("dorva"));
    w.text("IssueDate", isoDate(inv.issued));
    if (inv.taxPoint.isValid())
        w.text("TaxPointDate", isoDate(inv.taxPoint));
    w.text("VATApplicable", QStringLiteral("true"));
    w.text("ElectronicPossibilityAgreementReference", QString());
    w.text("LocalCurrencyCode", QStringLiteral("CZK"));
    if (inv.foreign())
        w.text("ForeignCurrencyCode", inv.currency);
    w.text("CurrRate", inv.foreign() ? inv.rate : QStringLiteral("1"));
    w.text("RefCurrRate", QStringLiteral("1"));

    w.element("AccountingSupplierParty", [&] {
        const auto [postcode, town] = postcodeAndTown(firm.town);
        w.party(firm.ico, firm.name, firm.street, postcode, town, firm.dic, [&] {
            if (!firm.registerEntry.isEmpty())
                w.element("RegisterIdentification", [&] { w.text("Preformatted", firm.registerEntry); });
            if (!firm.phone.isEmpty() || !firm.email.isEmpty())
                w.element("Contact", [&] {
                    if (!firm.phone.isEmpty())
                        w.text("Telephone", firm.phone);
                    if (!firm.email.isEmpty())
                        w.text("ElectronicMail", firm.email);
                });
        });
    });
    w.element("AccountingCustomerParty", [&] {
        const QString name = inv.name2.trimmed().isEmpty()
                                 ? inv.name1
                                 : inv.name1.trimmed() + QStringLiteral(", ") + inv.name2;
        w.party(inv.ico, name, inv.street, inv.postcode, inv.town, inv.dic, {});
    });

    w.element("InvoiceLines", [&] {
        int n = 0;
        for (const IsdocLine& line : inv.lines)
            w.element("InvoiceLine", [&] {
                w.text("ID", QString::number(++n));
                w.text("InvoicedQuantity", QStringLiteral("1"));
                w.amount("LineExtensionAmount", line.base, true);
                w.amount("LineExtensionAmountTaxInclusive", line.total, true);
                w.text("LineExtensionTaxAmount", line.vat.local.toString(2));
                w.text("UnitPrice", line.base.local.toString(2));
                w.text("UnitPriceTaxInclusive", line.total.local.toString(2));
                w.element("ClassifiedTaxCategory", [&] {
                    w.text("Percent", QString::number(line.rate));
                    w.text("VATCalculationMethod", QStringLiteral("0"));
                });
                if (line.rate == 0 && !firm.vatExemption.isEmpty())
                    w.text("VATNote", firm.vatExemption);
                w.element("Item", [&] {
                    w.text("Description", line.text);
                    if (!line.cisloc.isEmpty())
                        w.element("SellersItemIdentification", [&] { w.text("ID", line.cisloc); });
                });
            });
    });

    const InvoiceRecap& recap = inv.recap;
    IsdocAmount taxExclusive;
    IsdocAmount taxTotal;
    w.element("TaxTotal", [&] {
        for (const RecapRate& r : recap.rates) {
            const IsdocAmount base{r.base, r.baseCzk};
            const IsdocAmount vat{r.vat, r.vatCzk};
            const IsdocAmount inclusive{r.base + r.vat, r.baseCzk + r.vatCzk};
            const IsdocAmount zero;
            taxExclusive = {taxExclusive.curr + r.base, taxExclusive.local + r.baseCzk};
            taxTotal = {taxTotal.curr + r.vat, taxTotal.local + r.vatCzk};
            w.element("TaxSubTotal", [&] {
                w.amount("TaxableAmount", base, true);
                w.amount("TaxAmount", vat, true);
                w.amount("TaxInclusiveAmount", inclusive, true);
                w.amount("AlreadyClaimedTaxableAmount", zero, true);
                w.amount("AlreadyClaimedTaxAmount", zero, true);
                w.amount("AlreadyClaimedTaxInclusiveAmount", zero, true);
                w.amount("DifferenceTaxableAmount", base, true);
                w.amount("DifferenceTaxAmount", vat, true);
                w.amount("DifferenceTaxInclusiveAmount", inclusive, true);
                w.element("TaxCategory", [&] { w.text("Percent", QString::number(r.rate)); });
            });
        }
        w.amount("TaxAmount", taxTotal, true);
    });

    w.element("LegalMonetaryTotal", [&] {
        const IsdocAmount zero;
        const IsdocAmount inclusive{recap.total, recap.totalCzk};
        w.amount("TaxExclusiveAmount", taxExclusive, false);
        w.amount("TaxInclusiveAmount", inclusive, false);
        w.amount("AlreadyClaimedTaxExclusiveAmount", zero, false);
        w.amount("AlreadyClaimedTaxInclusiveAmount", zero, false);
        w.amount("DifferenceTaxExclusiveAmount", taxExclusive, false);
        w.amount("DifferenceTaxInclusiveAmount", inclusive, false);
        w.amount("PayableRoundingAmount", {recap.rounding, recap.roundingCzk}, false);
        w.amount("PaidDepositsAmount", zero, false);
        w.amount("PayableAmount", {recap.payable, recap.payableCzk}, false);
    });

    w.element("PaymentMeans", [&] {
        w.element("Payment", [&] {
            w.text("PaidAmount", recap.payable.toString(2));
            w.text("PaymentMeansCode", QStringLiteral("42"));
            w.element("Details", [&] {
                if (inv.due.isValid())
                    w.text("PaymentDueDate", isoDate(inv.due));
                else
                    w.text("PaymentDueDate", isoDate(inv.issued));
                const auto [number, code] = accountAndBankCode(inv.account);
                w.text("ID", number);
                w.text("BankCode", code);
                w.text("Name", inv.bank);
                w.text("IBAN", QString(inv.iban).remove(u' '));
                w.text("BIC", inv.bic);
                w.text("VariableSymbol",
                       QString(inv.number).remove(QRegularExpression(QStringLiteral("\\D"))));
            });
        });
    });
    x.writeEndElement();
    x.writeEndDocument();
    return out;
}
