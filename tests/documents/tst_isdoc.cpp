// The ISDOC file of an issued invoice read back and compared with the invoice in the database:
// header, parties, every line, the VAT recapitulation, the totals with the rounding and the
// payment; CZK and EUR; a payer without a VAT number; the UUID kept; the refusals.
#include "IsdocReader.h"
#include "common/IniFile.h"
#include "common/Refusal.h"
#include "documents/IsdocInvoice.h"
#include "invoicing/InvoiceStore.h"
#include "support/TestSession.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

const QString kNs = u"http://isdoc.cz/namespace/2013"_s;

void writeFirm(TestSession& t) {
    IniFile ini(t.file(u"dorva.ini"_s));
    const QList<std::pair<QString, QString>> firm{{u"Nazev"_s, u"Dorva Spedice s.r.o."_s},
                                                  {u"Ulice"_s, u"Nádražní 12/3"_s},
                                                  {u"Mesto"_s, u"591 01 Žďár nad Sázavou"_s},
                                                  {u"ICO"_s, u"12345678"_s},
                                                  {u"DIC"_s, u"CZ12345678"_s},
                                                  {u"Rejstrik"_s, u"KS Brno, C 1234"_s},
                                                  {u"Telefon"_s, u"+420 566 123 456"_s},
                                                  {u"Email"_s, u"faktury@dorva.test"_s}};
    for (const auto& [key, value] : firm)
        ini.writeString(u"Firma"_s, key, value);
    QVERIFY(ini.save());
}

DorvaIni::FirmDetails firmOf(const TestSession& t) {
    return DorvaIni::firmDetails(IniFile(t.file(u"dorva.ini"_s)));
}

QByteArray exportOf(TestSession& t, const QString& cfakt) {
    const QString path = writeIsdocFile(t.session, cfakt, t.file(QString()));
    [&] { QCOMPARE(path, t.file(u"fa"_s + cfakt + u".isdoc"_s)); }();
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

XmlNode parsed(const QByteArray& bytes) {
    QString error;
    QString encoding;
    XmlNode root = readXml(bytes, &error, &encoding);
    [&] {
        QCOMPARE(error, QString());
        QCOMPARE(encoding.toUpper(), u"UTF-8"_s);
        QCOMPARE(root.name, u"Invoice"_s);
        QCOMPARE(root.ns, kNs);
        QCOMPARE(root.attributes.value(u"version"_s).toString(), u"6.0.2"_s);
    }();
    return root;
}

// Every amount of the file has a decimal point and two places.
QStringList badAmounts(const XmlNode& root) {
    static const QRegularExpression amountName(u"(Amount|Price)(Curr)?$"_s);
    static const QRegularExpression twoPlaces(u"^-?[0-9]+\\.[0-9]{2}$"_s);
    QStringList bad;
    root.forEach([&](const XmlNode& n) {
        if (n.children.isEmpty() && amountName.match(n.name).hasMatch() &&
            !twoPlaces.match(n.text).hasMatch())
            bad << n.name + u'=' + n.text;
    });
    return bad;
}

} // namespace

class TstIsdoc : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void invoiceReadBack_data();
    void invoiceReadBack();
    void foreignAmountsInCzk();
    void payerWithoutVatNumber();
    void uuidKeptOverExports();
    void uuidKeptByCorrection();
    void uuidWithoutItsColumn();
    void refused_data();
    void refused();
};

void TstIsdoc::invoiceReadBack_data() {
    QTest::addColumn<QString>("cfakt");
    QTest::newRow("CZK") << u"240100010"_s;
    QTest::newRow("EUR") << u"240100011"_s;
}

// Everything the invoice holds in its own currency is in the file as the database has it.
void TstIsdoc::invoiceReadBack() {
    QFETCH(QString, cfakt);
    TestSession t(u"isdoc_readback"_s);
    t.db.execFile(fixturePath(u"documents/isdoc.sql"_s));
    writeFirm(t);
    const QByteArray bytes = exportOf(t, cfakt);
    const XmlNode doc = parsed(bytes);
    QVERIFY(bytes.contains("ž")); // UTF-8 as it stands, no character references
    QCOMPARE(badAmounts(doc), QStringList());

    QSqlQuery h = t.db.db().exec(
        u"SELECT VYSTAVENI, PLNENI, SPLATNOST, MENA, CAST(SUMA_FA AS CHAR), CAST(ZAOK AS CHAR), "
        "CAST(HALERE AS CHAR), CAST(SUMA_ZV AS CHAR), CAST(SUMA_DPHV AS CHAR), IBAN, BIC, BANKA, ICO, DICO, "
        "ISDOC_UUID FROM fakt WHERE CFAKT = ?"_s,
        {cfakt});
    QVERIFY(h.next());
    const bool eur = h.value(3).toString() == u"EUR"_s;
    // In the invoice's own currency: the plain element for CZK, the one ending in "Curr" for EUR.
    const auto own = [eur](const QString& name) { return eur ? name + u"Curr"_s : name; };

    QStringList expectedOrder{u"DocumentType"_s,
                              u"ID"_s,
                              u"UUID"_s,
                              u"IssuingSystem"_s,
                              u"IssueDate"_s,
                              u"TaxPointDate"_s,
                              u"VATApplicable"_s,
                              u"ElectronicPossibilityAgreementReference"_s,
                              u"LocalCurrencyCode"_s};
    if (eur)
        expectedOrder << u"ForeignCurrencyCode"_s;
    expectedOrder << u"CurrRate"_s << u"RefCurrRate"_s << u"AccountingSupplierParty"_s
                  << u"AccountingCustomerParty"_s << u"InvoiceLines"_s << u"TaxTotal"_s
                  << u"LegalMonetaryTotal"_s << u"PaymentMeans"_s;
    QCOMPARE(doc.childNames(), expectedOrder);
    QCOMPARE(doc.at(u"DocumentType"_s), u"1"_s);
    QCOMPARE(doc.at(u"ID"_s), cfakt);
    QCOMPARE(doc.at(u"UUID"_s), h.value(14).toString());
    QCOMPARE(doc.at(u"IssueDate"_s), h.value(0).toDate().toString(Qt::ISODate));
    QCOMPARE(doc.at(u"TaxPointDate"_s), h.value(1).toDate().toString(Qt::ISODate));
    QCOMPARE(doc.at(u"VATApplicable"_s), u"true"_s);
    QCOMPARE(doc.at(u"LocalCurrencyCode"_s), u"CZK"_s);
    QCOMPARE(doc.at(u"CurrRate"_s), eur ? u"24.735"_s : u"1"_s);
    QCOMPARE(doc.at(u"RefCurrRate"_s), u"1"_s);
    if (eur)
        QCOMPARE(doc.at(u"ForeignCurrencyCode"_s), u"EUR"_s);

    const XmlNode* supplier = doc.find(u"AccountingSupplierParty/Party"_s);
    QVERIFY(supplier);
    QCOMPARE(supplier->at(u"PartyIdentification/ID"_s), u"12345678"_s);
    QCOMPARE(supplier->at(u"PartyName/Name"_s), u"Dorva Spedice s.r.o."_s);
    QCOMPARE(supplier->at(u"PostalAddress/StreetName"_s), u"Nádražní"_s);
    QCOMPARE(supplier->at(u"PostalAddress/BuildingNumber"_s), u"12/3"_s);
    QCOMPARE(supplier->at(u"PostalAddress/CityName"_s), u"Žďár nad Sázavou"_s);
    QCOMPARE(supplier->at(u"PostalAddress/PostalZone"_s), u"59101"_s);
    QCOMPARE(supplier->at(u"PartyTaxScheme/CompanyID"_s), u"CZ12345678"_s);
    QCOMPARE(supplier->at(u"Contact/ElectronicMail"_s), u"faktury@dorva.test"_s);
    const XmlNode* customer = doc.find(u"AccountingCustomerParty/Party"_s);
    QVERIFY(customer);
    QCOMPARE(customer->at(u"PartyIdentification/ID"_s), h.value(12).toString());
    QCOMPARE(customer->at(u"PartyTaxScheme/CompanyID"_s), h.value(13).toString());
    QCOMPARE(customer->at(u"PostalAddress/Country/IdentificationCode"_s), eur ? u"DE"_s : u"CZ"_s);
    QCOMPARE(customer->at(u"PartyName/Name"_s),
             eur ? u"Rheinfracht GmbH"_s : u"Žďárská logistika a.s., divize Morava"_s);

    QSqlQuery l = t.db.db().exec(u"SELECT CISLOC, TEXT, DAN, CAST(CENA AS CHAR), CAST(DPH AS CHAR), "
                                 "CAST(CELKEM AS CHAR) FROM fakt_rad WHERE CFAKT = ? ORDER BY id"_s,
                                 {cfakt});
    const auto lines = doc.find(u"InvoiceLines"_s)->all(u"InvoiceLine"_s);
    int n = 0;
    while (l.next()) {
        QVERIFY(n < lines.size());
        const XmlNode* line = lines[n++];
        QCOMPARE(line->at(u"ID"_s), QString::number(n));
        QCOMPARE(line->at(u"Item/SellersItemIdentification/ID"_s), l.value(0).toString());
        QCOMPARE(line->at(u"Item/Description"_s), l.value(1).toString());
        QCOMPARE(line->at(u"ClassifiedTaxCategory/Percent"_s), l.value(2).toString());
        QCOMPARE(line->at(own(u"LineExtensionAmount"_s)), l.value(3).toString());
        QCOMPARE(line->at(own(u"LineExtensionAmountTaxInclusive"_s)), l.value(5).toString());
        if (!eur) {
            QCOMPARE(line->at(u"LineExtensionTaxAmount"_s), l.value(4).toString());
            QCOMPARE(line->at(u"UnitPrice"_s), l.value(3).toString());
        }
    }
    QCOMPARE(n, lines.size());

    // One rate: its recapitulation carries the line sums in the invoice's currency and the
    // invoice's stored recapitulation in CZK.
    const auto sub = doc.find(u"TaxTotal"_s)->all(u"TaxSubTotal"_s);
    QCOMPARE(sub.size(), 1);
    QCOMPARE(sub[0]->at(u"TaxCategory/Percent"_s), u"21"_s);
    QCOMPARE(sub[0]->at(u"TaxableAmount"_s), h.value(7).toString());
    QCOMPARE(sub[0]->at(u"TaxAmount"_s), h.value(8).toString());
    QCOMPARE(doc.at(u"TaxTotal/TaxAmount"_s), h.value(8).toString());

    const XmlNode* totals = doc.find(u"LegalMonetaryTotal"_s);
    QCOMPARE(totals->at(own(u"TaxInclusiveAmount"_s)), h.value(4).toString());
    QCOMPARE(totals->at(own(u"PayableRoundingAmount"_s)), h.value(6).toString());
    QCOMPARE(totals->at(own(u"PayableAmount"_s)), h.value(5).toString());
    QCOMPARE(totals->at(u"PaidDepositsAmount"_s), u"0.00"_s);

    const XmlNode* pay = doc.find(u"PaymentMeans/Payment"_s);
    QCOMPARE(pay->at(u"PaidAmount"_s), h.value(5).toString());
    QCOMPARE(pay->at(u"PaymentMeansCode"_s), u"42"_s);
    QCOMPARE(pay->at(u"Details/PaymentDueDate"_s), h.value(2).toDate().toString(Qt::ISODate));
    QCOMPARE(pay->at(u"Details/VariableSymbol"_s), cfakt);
    QCOMPARE(pay->at(u"Details/ID"_s), eur ? u"43-1234567890"_s : u"19-2000145399"_s);
    QCOMPARE(pay->at(u"Details/BankCode"_s), eur ? u"0100"_s : u"0800"_s);
    QCOMPARE(pay->at(u"Details/Name"_s), h.value(11).toString());
    QCOMPARE(pay->at(u"Details/IBAN"_s), h.value(9).toString().remove(u' '));
    QCOMPARE(pay->at(u"Details/BIC"_s), h.value(10).toString());
}

// The EUR invoice at 24.735: every amount in CZK is the euro amount times the rate to the
// haléř, the recapitulation and the totals add up, and the euro amounts stand beside them.
void TstIsdoc::foreignAmountsInCzk() {
    TestSession t(u"isdoc_eur"_s);
    t.db.execFile(fixturePath(u"documents/isdoc.sql"_s));
    writeFirm(t);
    const XmlNode doc = parsed(exportOf(t, u"240100011"_s));
    const auto lines = doc.find(u"InvoiceLines"_s)->all(u"InvoiceLine"_s);
    QCOMPARE(lines.size(), 2);
    const struct {
        const char* path;
        const char* value;
    } expected[][4] = {
        {{"LineExtensionAmount", "24735.00"},
         {"LineExtensionTaxAmount", "5194.35"},
         {"LineExtensionAmountTaxInclusive", "29929.35"},
         {"UnitPriceTaxInclusive", "29929.35"}},
        {{"LineExtensionAmount", "8244.92"}, // 333.33 × 24.735 = 8244.91755
         {"LineExtensionTaxAmount", "1731.45"},
         {"LineExtensionAmountTaxInclusive", "9976.37"},
         {"LineExtensionAmountTaxInclusiveCurr", "403.33"}},
    };
    for (int i = 0; i < 2; ++i)
        for (const auto& e : expected[i])
            QCOMPARE(lines[i]->at(QLatin1String(e.path)), QLatin1String(e.value));

    const XmlNode* sub = doc.find(u"TaxTotal/TaxSubTotal"_s);
    const std::pair<const char*, const char*> recap[] = {{"TaxableAmountCurr", "1333.33"},
                                                         {"TaxableAmount", "32979.92"},
                                                         {"TaxAmountCurr", "280.00"},
                                                         {"TaxAmount", "6925.78"},
                                                         {"TaxInclusiveAmountCurr", "1613.33"},
                                                         {"TaxInclusiveAmount", "39905.70"},
                                                         {"AlreadyClaimedTaxAmountCurr", "0.00"},
                                                         {"DifferenceTaxableAmountCurr", "1333.33"},
                                                         {"DifferenceTaxInclusiveAmount", "39905.70"}};
    for (const auto& [path, value] : recap)
        QCOMPARE(sub->at(QLatin1String(path)), QLatin1String(value));
    QCOMPARE(doc.at(u"TaxTotal/TaxAmountCurr"_s), u"280.00"_s);

    const XmlNode* totals = doc.find(u"LegalMonetaryTotal"_s);
    const std::pair<const char*, const char*> sums[] = {{"TaxExclusiveAmount", "32979.92"},
                                                        {"TaxExclusiveAmountCurr", "1333.33"},
                                                        {"TaxInclusiveAmount", "39905.70"},
                                                        {"TaxInclusiveAmountCurr", "1613.33"},
                                                        {"PayableRoundingAmount", "-8.16"},
                                                        {"PayableRoundingAmountCurr", "-0.33"},
                                                        {"PayableAmount", "39897.54"},
                                                        {"PayableAmountCurr", "1613.00"},
                                                        {"PaidDepositsAmountCurr", "0.00"},
                                                        {"AlreadyClaimedTaxInclusiveAmountCurr", "0.00"},
                                                        {"DifferenceTaxInclusiveAmountCurr", "1613.33"}};
    for (const auto& [path, value] : sums)
        QCOMPARE(totals->at(QLatin1String(path)), QLatin1String(value));
    // Each total in CZK is what the rounding makes of the total with VAT.
    QCOMPARE(Money::parse(totals->at(u"TaxInclusiveAmount"_s)).value() +
                 Money::parse(totals->at(u"PayableRoundingAmount"_s)).value(),
             Money::parse(totals->at(u"PayableAmount"_s)).value());
}

// No DIČ: the customer has no tax scheme element at all; the 0 % line carries the exemption and
// the recapitulation at 0 % the invoice's whole base.
void TstIsdoc::payerWithoutVatNumber() {
    TestSession t(u"isdoc_nodic"_s);
    t.db.execFile(fixturePath(u"documents/isdoc.sql"_s));
    writeFirm(t);
    const XmlNode doc = parsed(exportOf(t, u"240100012"_s));
    const XmlNode* customer = doc.find(u"AccountingCustomerParty/Party"_s);
    QVERIFY(customer);
    QCOMPARE(customer->at(u"PartyIdentification/ID"_s), u"11111111"_s);
    QVERIFY(customer->all(u"PartyTaxScheme"_s).isEmpty());
    QCOMPARE(doc.at(u"AccountingSupplierParty/Party/PartyTaxScheme/CompanyID"_s), u"CZ12345678"_s);
    const XmlNode* line = doc.find(u"InvoiceLines/InvoiceLine"_s);
    QCOMPARE(line->at(u"ClassifiedTaxCategory/Percent"_s), u"0"_s);
    QCOMPARE(line->at(u"VATNote"_s), QString::fromUtf8(DorvaIni::kVatExemptionDefault));
    QCOMPARE(line->at(u"LineExtensionTaxAmount"_s), u"0.00"_s);
    QCOMPARE(doc.at(u"TaxTotal/TaxSubTotal/TaxableAmount"_s), u"1000.00"_s);
    QCOMPARE(doc.at(u"TaxTotal/TaxAmount"_s), u"0.00"_s);
    QCOMPARE(doc.at(u"LegalMonetaryTotal/PayableAmount"_s), u"1000.00"_s);
    QCOMPARE(doc.at(u"LegalMonetaryTotal/PayableRoundingAmount"_s), u"0.00"_s);
    QCOMPARE(doc.at(u"PaymentMeans/Payment/Details/BankCode"_s), u"0800"_s);
}

// The first export makes the UUID and stores it; every later one carries it; another invoice
// has its own.
void TstIsdoc::uuidKeptOverExports() {
    TestSession t(u"isdoc_uuid"_s);
    t.db.execFile(fixturePath(u"documents/isdoc.sql"_s));
    writeFirm(t);
    const auto stored = [&](const char* cfakt) {
        return t.db.db()
            .scalar(u"SELECT ISDOC_UUID FROM fakt WHERE CFAKT = ?"_s, {QString::fromLatin1(cfakt)})
            .toString();
    };
    QCOMPARE(stored("240100010"), QString());
    const QString first = parsed(exportOf(t, u"240100010"_s)).at(u"UUID"_s);
    QVERIFY(QRegularExpression(u"^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"_s)
                .match(first)
                .hasMatch());
    QCOMPARE(stored("240100010"), first);
    QCOMPARE(first, isdocUuid(firmOf(t), u"240100010"_s));
    QCOMPARE(parsed(exportOf(t, u"240100010"_s)).at(u"UUID"_s), first);
    const QString other = parsed(exportOf(t, u"240100011"_s)).at(u"UUID"_s);
    QVERIFY(other != first);
    QCOMPARE(stored("240100010"), first);
}

// A database made before the UUID column: the files carry the UUID derived from the firm and the
// number, the same on every export and as a database with the column records; a UUID already
// stored in the column wins over the derived one.
void TstIsdoc::uuidWithoutItsColumn() {
    TestSession t(u"isdoc_nouuid"_s);
    t.db.execFile(fixturePath(u"documents/isdoc.sql"_s));
    writeFirm(t);
    t.db.db().exec(u"ALTER TABLE fakt DROP COLUMN ISDOC_UUID"_s);
    t.db.db().exec(u"ALTER TABLE fakt_puvodni DROP COLUMN ISDOC_UUID"_s);
    const QString first = parsed(exportOf(t, u"240100010"_s)).at(u"UUID"_s);
    QCOMPARE(first, isdocUuid(firmOf(t), u"240100010"_s));
    QCOMPARE(parsed(exportOf(t, u"240100010"_s)).at(u"UUID"_s), first);
    QVERIFY(parsed(exportOf(t, u"240100011"_s)).at(u"UUID"_s) != first);
    // Another firm numbering its invoices the same way gets other UUIDs; without an IČO the name
    // tells the firms apart.
    DorvaIni::FirmDetails other = firmOf(t);
    other.ico = u"87654321"_s;
    QVERIFY(isdocUuid(other, u"240100010"_s) != first);
    other.ico.clear();
    QVERIFY(isdocUuid(other, u"240100010"_s) != first);
    QCOMPARE(isdocUuid(other, u"240100010"_s), isdocUuid(other, u"240100010"_s));

    t.db.db().exec(u"ALTER TABLE fakt ADD COLUMN ISDOC_UUID CHAR(36) NOT NULL DEFAULT ''"_s);
    t.db.db().exec(u"UPDATE fakt SET ISDOC_UUID = '0f8fad5b-d9cb-469f-a165-70867728950e' "
                   "WHERE CFAKT = '240100011'"_s);
    QCOMPARE(parsed(exportOf(t, u"240100010"_s)).at(u"UUID"_s), first);
    QCOMPARE(parsed(exportOf(t, u"240100011"_s)).at(u"UUID"_s), u"0f8fad5b-d9cb-469f-a165-70867728950e"_s);
}

// A correction rewrites the invoice under its number: the file of the corrected invoice keeps the
// UUID, and the kept previous version holds it too.
void TstIsdoc::uuidKeptByCorrection() {
    TestSession t(u"isdoc_correction"_s);
    t.db.execFile(fixturePath(u"documents/isdoc.sql"_s));
    writeFirm(t);
    const QString uuid = parsed(exportOf(t, u"240100010"_s)).at(u"UUID"_s);
    InvoiceStore store(t.session.db, u"DU"_s);
    store.prepareCorrection(u"240100010"_s);
    store.writeCorrection(true, 0, u"oprava"_s);
    QCOMPARE(t.db.db().scalar(u"SELECT ISDOC_UUID FROM fakt_puvodni WHERE CFAKT = '240100010'"_s).toString(),
             uuid);
    const XmlNode doc = parsed(exportOf(t, u"240100010"_s));
    QCOMPARE(doc.at(u"UUID"_s), uuid);
    QCOMPARE(doc.find(u"InvoiceLines"_s)->all(u"InvoiceLine"_s).size(), 2);
}

void TstIsdoc::refused_data() {
    QTest::addColumn<QString>("cfakt");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("text");
    QTest::newRow("no such invoice") << u"249999999"_s << QString() << u"Faktura 249999999 nenalezena."_s;
    QTest::newRow("no lines") << u"240100013"_s << QString()
                              << u"Faktura 240100013 nemá žádné řádky, soubor ISDOC nelze vytvořit."_s;
    QTest::newRow("no issue date")
        << u"240100012"_s << u"UPDATE fakt SET VYSTAVENI = NULL WHERE CFAKT = '240100012'"_s
        << u"Faktura 240100012 nemá datum vystavení, soubor ISDOC nelze vytvořit."_s;
}

// Nothing is written for an invoice the file cannot describe.
void TstIsdoc::refused() {
    QFETCH(QString, cfakt);
    QFETCH(QString, change);
    QFETCH(QString, text);
    TestSession t(u"isdoc_refused"_s);
    t.db.execFile(fixturePath(u"documents/isdoc.sql"_s));
    if (!change.isEmpty())
        t.db.db().exec(change);
    writeFirm(t);
    try {
        writeIsdocFile(t.session, cfakt, t.file(QString()));
        QFAIL("not refused");
    } catch (const Refusal& r) {
        QCOMPARE(r.text(), text);
    }
    QVERIFY(!QFile::exists(t.file(u"fa"_s + cfakt + u".isdoc"_s)));
}

QTEST_MAIN(TstIsdoc)
#include "tst_isdoc.moc"
