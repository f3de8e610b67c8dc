#include "Refusals.h"
#include "TestSession.h"
#include "common/Refusal.h"
#include "payments/PaymentOrderStore.h"
#include "payments/SepaOrderFile.h"
#include "payments/SepaWriter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace {

// Every element's text by its path below CstmrCdtTrfInitn ("GrpHdr/MsgId"), in document order;
// attributes as "path@name". Empty when the document is not well-formed.
QList<std::pair<QString, QString>> elements(const QByteArray& xml) {
    QList<std::pair<QString, QString>> out;
    QXmlStreamReader r(xml);
    QStringList path;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            path << r.name().toString();
            for (const QXmlStreamAttribute& a : r.attributes())
                out.append({path.mid(2).join(u'/') + u'@' + a.name().toString(), a.value().toString()});
        } else if (r.isCharacters() && !r.isWhitespace()) {
            out.append({path.mid(2).join(u'/'), r.text().toString()});
        } else if (r.isEndElement()) {
            path.removeLast();
        }
    }
    if (r.hasError())
        return {};
    return out;
}

QStringList values(const QByteArray& xml, const QString& path) {
    QStringList out;
    for (const auto& [p, v] : elements(xml))
        if (p == path)
            out << v;
    return out;
}

// xmllint's verdict on the document against the message's official schema: empty when valid.
QString schemaErrors(const QByteArray& xml) {
    QTemporaryDir dir;
    const QString file = dir.filePath(u"order.xml"_s);
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(xml) != xml.size())
        return u"cannot write "_s + file;
    f.close();
    QProcess p;
    p.start(u"xmllint"_s,
            {u"--noout"_s, u"--schema"_s, fixturePath(u"payments/pain.001.001.03.xsd"_s), file});
    if (!p.waitForFinished(30000))
        return u"xmllint did not run (libxml2-utils)"_s;
    return p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAllStandardError());
}

SepaTransfer transfer(int n, const QString& amount, const QString& name, const QString& iban,
                      const QString& bic, const QString& invoice) {
    return {SepaWriter::endToEndId(12, n), *Money::parse(amount), name, iban, bic, invoice};
}

SepaOrder order12() {
    SepaOrder o;
    o.msgId = SepaWriter::msgId(12);
    o.pmtInfId = SepaWriter::pmtInfId(12);
    o.created = QDateTime(QDate(2024, 6, 14), QTime(10, 30, 5));
    o.executionDate = QDate(2024, 6, 17);
    o.debtorName = u"Spedice Halux s.r.o."_s;
    o.debtorIban = u"CZ76 0100 0000 4312 3456 0217"_s;
    o.debtorBic = u"KOMBCZPP"_s;
    o.transfers = {
        transfer(1, u"1210"_s, u"Müller & Söhne GmbH"_s, u"DE89370400440532013000"_s, u"COBADEFFXXX"_s,
                 u"RE-2024/17"_s),
        transfer(2, u"0.29"_s, u"Łódź Trans"_s, u"pl61 1090 1014 0000 0712 1981 2874"_s, {}, u"FV/0042"_s),
        transfer(3, u"12345.67"_s, u"Šťastný a syn"_s, u"DE89370400440532013000"_s, {}, {})};
    return o;
}

int count(Db& db, const QString& sql) {
    return db.scalar(sql).toInt();
}

// The EUR invoices of the fixture listed for an order, with amounts to pay on two of them.
struct EurFixture {
    explicit EurFixture(const QString& name) : t(name), store(t.session.db, t.session.cisloPC) {
        t.db.execFile(fixturePath(u"payments/sepa.sql"_s));
        bank = *store.eurBank();
        store.rebuild(QDate(2024, 6, 14), false, u"EUR"_s);
    }
    int idOf(const QString& cisloc) {
        return t.session.db
            .scalar(u"SELECT id FROM "_s + sqlIdentifier(store.table()) + u" WHERE CISLOC = ?"_s, {cisloc})
            .toInt();
    }
    TestSession t;
    PaymentOrderStore store;
    BankSettings bank;
    QTemporaryDir folder;
};

} // namespace

// Payment orders in EUR as SEPA credit transfers (pain.001.001.03): the document, its check
// against the official schema, the batch that stores the payees' IBANs and its message, and the
// file written under a temporary name.
class TstSepa : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void documentTotalsIdsAndParties();
    void documentValidatesAgainstSchema();
    void sepaText_data();
    void sepaText();
    void xmlSpecialCharactersInNames();
    void transferAsWritten_data();
    void transferAsWritten();
    void documentRefusals_data();
    void documentRefusals();
    void eurBatchStoredWithIbansAndWritten();
    void carrierWithoutIbanRefused();
    void failedWriteLeavesNoFile();
};

void TstSepa::documentTotalsIdsAndParties() {
    const Result<QByteArray> doc = SepaWriter::document(order12());
    QVERIFY2(doc, qPrintable(doc.error()));
    QVERIFY(doc->startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    // Count and control sum, to the cent, in the header and in the instruction.
    QCOMPARE(values(*doc, u"GrpHdr/NbOfTxs"_s), QStringList{u"3"_s});
    QCOMPARE(values(*doc, u"GrpHdr/CtrlSum"_s), QStringList{u"13555.96"_s});
    QCOMPARE(values(*doc, u"PmtInf/NbOfTxs"_s), QStringList{u"3"_s});
    QCOMPARE(values(*doc, u"PmtInf/CtrlSum"_s), QStringList{u"13555.96"_s});
    QCOMPARE(values(*doc, u"PmtInf/CdtTrfTxInf/Amt/InstdAmt"_s),
             (QStringList{u"1210.00"_s, u"0.29"_s, u"12345.67"_s}));
    QCOMPARE(values(*doc, u"PmtInf/CdtTrfTxInf/Amt/InstdAmt@Ccy"_s), QStringList(3, u"EUR"_s));
    // Ids from the batch number, unique within the message.
    QCOMPARE(values(*doc, u"GrpHdr/MsgId"_s), QStringList{u"PRIKAZ12"_s});
    QCOMPARE(values(*doc, u"PmtInf/PmtInfId"_s), QStringList{u"PRIKAZ12-1"_s});
    QCOMPARE(values(*doc, u"PmtInf/CdtTrfTxInf/PmtId/EndToEndId"_s),
             (QStringList{u"PRIKAZ12-1"_s, u"PRIKAZ12-2"_s, u"PRIKAZ12-3"_s}));
    QCOMPARE(values(*doc, u"GrpHdr/CreDtTm"_s), QStringList{u"2024-06-14T10:30:05"_s});
    QCOMPARE(values(*doc, u"PmtInf/ReqdExctnDt"_s), QStringList{u"2024-06-17"_s});
    QCOMPARE(values(*doc, u"PmtInf/ChrgBr"_s), QStringList{u"SLEV"_s});
    QCOMPARE(values(*doc, u"PmtInf/PmtTpInf/SvcLvl/Cd"_s), QStringList{u"SEPA"_s});
    // The firm's account, the payees' accounts without blanks, a BIC only where one is known.
    QCOMPARE(values(*doc, u"PmtInf/DbtrAcct/Id/IBAN"_s), QStringList{u"CZ7601000000431234560217"_s});
    QCOMPARE(values(*doc, u"PmtInf/DbtrAgt/FinInstnId/BIC"_s), QStringList{u"KOMBCZPP"_s});
    QCOMPARE(values(*doc, u"PmtInf/Dbtr/Nm"_s), QStringList{u"Spedice Halux s.r.o."_s});
    QCOMPARE(values(*doc, u"PmtInf/CdtTrfTxInf/CdtrAcct/Id/IBAN"_s),
             (QStringList{u"DE89370400440532013000"_s, u"PL61109010140000071219812874"_s,
                          u"DE89370400440532013000"_s}));
    QCOMPARE(values(*doc, u"PmtInf/CdtTrfTxInf/CdtrAgt/FinInstnId/BIC"_s), QStringList{u"COBADEFFXXX"_s});
    QCOMPARE(values(*doc, u"PmtInf/CdtTrfTxInf/Cdtr/Nm"_s),
             (QStringList{u"Muller + Sohne GmbH"_s, u"Lodz Trans"_s, u"Stastny a syn"_s}));
    // The invoice number as the remittance text; none without a number.
    QCOMPARE(values(*doc, u"PmtInf/CdtTrfTxInf/RmtInf/Ustrd"_s),
             (QStringList{u"RE-2024/17"_s, u"FV/0042"_s}));

    // Without the firm's BIC the bank is named as not provided.
    SepaOrder noBic = order12();
    noBic.debtorBic.clear();
    const Result<QByteArray> other = SepaWriter::document(noBic);
    QVERIFY(other);
    QCOMPARE(values(*other, u"PmtInf/DbtrAgt/FinInstnId/Othr/Id"_s), QStringList{u"NOTPROVIDED"_s});
    QCOMPARE(schemaErrors(*other), QString());
}

void TstSepa::documentValidatesAgainstSchema() {
    const Result<QByteArray> doc = SepaWriter::document(order12());
    QVERIFY(doc);
    QCOMPARE(schemaErrors(*doc), QString());
    // The check itself tells a broken message: charges the schema does not know.
    QByteArray broken = *doc;
    broken.replace("<ChrgBr>SLEV</ChrgBr>", "<ChrgBr>XXXX</ChrgBr>");
    QVERIFY(!schemaErrors(broken).isEmpty());
}

void TstSepa::sepaText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QString>("expected");
    QTest::newRow("czech") << u"Příliš žluťoučký kůň úpěl ďábelské ódy"_s << 70
                           << u"Prilis zlutoucky kun upel dabelske ody"_s;
    QTest::newRow("capitals") << u"ŘEZNÍČEK ŠŤASTNÝ"_s << 70 << u"REZNICEK STASTNY"_s;
    QTest::newRow("german and polish")
        << u"Große Straße, Łódź, Ærø"_s << 70 << u"Grosse Strasse, Lodz, AEro"_s;
    QTest::newRow("ampersand") << u"A & B"_s << 70 << u"A + B"_s;
    QTest::newRow("outside the set") << u"Firma \"X\" <Y> ; €50 @ #1 * \t\n"_s << 70 << u"Firma X Y 50 1"_s;
    QTest::newRow("allowed punctuation") << u"a/b-c?d:e(f).g,h'i+j"_s << 70 << u"a/b-c?d:e(f).g,h'i+j"_s;
    QTest::newRow("cut") << u"Žluťoučký kůň"_s << 8 << u"Zlutouck"_s;
    QTest::newRow("cut at a blank") << u"ab cd"_s << 3 << u"ab"_s;
    QTest::newRow("nothing left") << u"€€"_s << 70 << QString();
}

void TstSepa::sepaText() {
    QFETCH(QString, text);
    QFETCH(int, maxLength);
    QFETCH(QString, expected);
    QCOMPARE(SepaWriter::sepaText(text, maxLength), expected);
}

void TstSepa::xmlSpecialCharactersInNames() {
    SepaOrder o = order12();
    o.debtorName = u"Halux <&> \"Spedice\""_s;
    o.transfers[0].creditorName = u"O'Brien & <Sons>"_s;
    o.transfers[0].remittance = u"F<1>&2"_s;
    const Result<QByteArray> doc = SepaWriter::document(o);
    QVERIFY(doc);
    QVERIFY(!doc->contains("<Sons>"));
    QVERIFY(!doc->contains("<1>"));
    QCOMPARE(values(*doc, u"PmtInf/Dbtr/Nm"_s), QStringList{u"Halux + Spedice"_s});
    QCOMPARE(values(*doc, u"PmtInf/CdtTrfTxInf/Cdtr/Nm"_s).first(), u"O'Brien + Sons"_s);
    QCOMPARE(values(*doc, u"PmtInf/CdtTrfTxInf/RmtInf/Ustrd"_s).first(), u"F 1 +2"_s);
    QCOMPARE(schemaErrors(*doc), QString());
}

void TstSepa::transferAsWritten_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("bic");
    QTest::addColumn<QString>("remittance");
    QTest::addColumn<QByteArray>("expected"); // what the element holds after InstdAmt, as UTF-8
    const QString id = u"PRIKAZ12-1"_s;
    QTest::newRow("markup characters")
        << id << u"O'Brien & <Sons> \"Ltd\""_s << u"COBADEFFXXX"_s << u"F<1>&2"_s
        << QByteArray(
               "<CdtrAgt><FinInstnId><BIC>COBADEFFXXX</BIC></FinInstnId></CdtrAgt>"
               "<Cdtr><Nm>O'Brien + Sons Ltd</Nm></Cdtr><CdtrAcct><Id><IBAN>DE89370400440532013000</IBAN>"
               "</Id></CdtrAcct><RmtInf><Ustrd>F 1 +2</Ustrd></RmtInf>");
    QTest::newRow("czech diacritics")
        << id << u"Dopravní společnost Šťastný a syn, s.r.o."_s << QString() << u"Faktura č. 2024/17"_s
        << QByteArray(
               "<Cdtr><Nm>Dopravni spolecnost Stastny a syn, s.r.o.</Nm></Cdtr><CdtrAcct><Id>"
               "<IBAN>DE89370400440532013000</IBAN></Id></CdtrAcct><RmtInf><Ustrd>Faktura c. 2024/17</Ustrd>"
               "</RmtInf>");
    QTest::newRow("outside the set")
        << id << u"Firma „Trans“ – 100 € @ #1\t\n"_s << QString() << u"Zboží 5×10 kg ± 2 %"_s
        << QByteArray(
               "<Cdtr><Nm>Firma Trans 100 1</Nm></Cdtr><CdtrAcct><Id><IBAN>DE89370400440532013000</IBAN>"
               "</Id></CdtrAcct><RmtInf><Ustrd>Zbozi 5 10 kg 2</Ustrd></RmtInf>");
    // The name cut at 70 characters inside a word, the text at 140 where a blank falls (so 139).
    QString invoices = u"Faktury"_s;
    for (int i = 1; i < 20; ++i)
        invoices += (i > 1 ? u", "_s : u" "_s) + u"2024/%1"_s.arg(i, 4, 10, QChar(u'0'));
    QTest::newRow("cut at the limits")
        << id << u"Mezinárodní autodoprava a spedice Šťastný & Novák, veřejná obchodní společnost"_s
        << QString() << invoices
        << QByteArray(
               "<Cdtr><Nm>Mezinarodni autodoprava a spedice Stastny + Novak, verejna obchodni sp</Nm>"
               "</Cdtr><CdtrAcct><Id><IBAN>DE89370400440532013000</IBAN></Id></CdtrAcct><RmtInf><Ustrd>"
               "Faktury 2024/0001, 2024/0002, 2024/0003, 2024/0004, 2024/0005, 2024/0006, 2024/0007, "
               "2024/0008, 2024/0009, 2024/0010, 2024/0011, 2024/0012,</Ustrd></RmtInf>");
    QTest::newRow("two letters at the cut")
        << id << QString(69, u'S') + u"ß"_s << QString() << u"€"_s
        << (QByteArray("<Cdtr><Nm>") + QByteArray(69, 'S') +
            "s</Nm></Cdtr><CdtrAcct><Id><IBAN>DE89370400440532013000</IBAN></Id></CdtrAcct>");
    QTest::newRow("id with markup and beyond the BMP")
        << u"A&B<C>\"D'\U0001F69A"_s << u"Trans"_s << QString() << QString()
        << QByteArray("<Cdtr><Nm>Trans</Nm></Cdtr><CdtrAcct><Id><IBAN>DE89370400440532013000</IBAN></Id>"
                      "</CdtrAcct>");
}

// The bytes of one transfer as the bank gets them, and the document still valid by the schema.
void TstSepa::transferAsWritten() {
    QFETCH(QString, id);
    QFETCH(QString, name);
    QFETCH(QString, bic);
    QFETCH(QString, remittance);
    QFETCH(QByteArray, expected);
    SepaOrder o = order12();
    o.transfers = {{id, *Money::parse(u"1210"_s), name, u"DE89370400440532013000"_s, bic, remittance}};
    const Result<QByteArray> doc = SepaWriter::document(o);
    QVERIFY2(doc, qPrintable(doc.error()));
    const qsizetype from = doc->indexOf("<CdtTrfTxInf>");
    const qsizetype to = doc->indexOf("</CdtTrfTxInf>");
    QVERIFY(from > 0 && to > from);
    QByteArray escapedId = id.toUtf8();
    escapedId.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace("\"", "&quot;");
    QCOMPARE(doc->mid(from, to - from + 14),
             "<CdtTrfTxInf><PmtId><EndToEndId>" + escapedId +
                 "</EndToEndId></PmtId><Amt><InstdAmt Ccy=\"EUR\">1210.00</InstdAmt></Amt>" + expected +
                 "</CdtTrfTxInf>");
    QVERIFY(doc->endsWith("</CdtTrfTxInf></PmtInf></CstmrCdtTrfInitn></Document>\n"));
    QCOMPARE(schemaErrors(*doc), QString());
}

void TstSepa::documentRefusals_data() {
    QTest::addColumn<int>("transfer"); // -1: the firm's account
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no IBAN") << 1 << u"iban"_s << u" "_s << u"Dopravce Łódź Trans nemá IBAN."_s;
    QTest::newRow("check digits")
        << 0 << u"iban"_s << u"DE88370400440532013000"_s
        << u"IBAN DE88370400440532013000 (Dopravce Müller & Söhne GmbH) není platný"_s;
    QTest::newRow("not an IBAN") << 2 << u"iban"_s << u"2000145399/0800"_s
                                 << u"IBAN 2000145399/0800 (Dopravce Šťastný a syn) nemá tvar IBAN"_s;
    QTest::newRow("BIC") << 0 << u"bic"_s << u"COBA-DE"_s << u"BIC COBA-DE (Dopravce Müller & Söhne GmbH)"_s;
    QTest::newRow("amount") << 2 << u"amount"_s << u"0"_s
                            << u"Dopravce Šťastný a syn: částka 0,00 není kladná."_s;
    QTest::newRow("name") << 2 << u"name"_s << u"€"_s << u"Platba PRIKAZ12-3 nemá jméno příjemce."_s;
    QTest::newRow("own IBAN") << -1 << u"iban"_s << QString() << u"Vlastní účet v EUR nemá IBAN."_s;
    // A control character cannot be written into XML at all, not even as a reference.
    QTest::newRow("control character in an id")
        << 1 << u"id"_s << u"PRIKAZ12-2\u0001"_s
        << u"Označení platby dopravci Łódź Trans obsahuje znak, který soubor XML nemůže nést"_s;
}

void TstSepa::documentRefusals() {
    QFETCH(int, transfer);
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    SepaOrder o = order12();
    if (transfer < 0) {
        o.debtorIban = value;
    } else {
        SepaTransfer& t = o.transfers[transfer];
        if (field == u"iban")
            t.iban = value;
        else if (field == u"bic")
            t.bic = value;
        else if (field == u"amount")
            t.amount = *Money::parse(value);
        else if (field == u"id")
            t.endToEndId = value;
        else
            t.creditorName = value;
    }
    const Result<QByteArray> doc = SepaWriter::document(o);
    QVERIFY(!doc);
    QVERIFY2(doc.error().startsWith(expected), qPrintable(doc.error()));
    QVERIFY(!SepaWriter::document(SepaOrder{}));
}

void TstSepa::eurBatchStoredWithIbansAndWritten() {
    EurFixture f(u"sepa_batch"_s);
    // Only the EUR invoices, the one in CZK never.
    QCOMPARE(count(f.t.session.db, u"SELECT COUNT(*) FROM "_s + sqlIdentifier(f.store.table())), 3);
    QCOMPARE(f.bank.iban, u"CZ7601000000431234560217"_s);
    QCOMPARE(f.bank.account, u"43-1234560217"_s);
    QCOMPARE(f.bank.bankCode, u"0100"_s);
    f.store.setAmount(f.idOf(u"202400031"_s), u"PC"_s, *Money::parse(u"1210"_s));
    f.store.payRemaining(f.idOf(u"202400032"_s)); // the carrier's IBAN is enough
    const PaymentOrderStore::Batch batch = f.store.writeBatch(f.bank, QDate(2024, 6, 17));
    QVERIFY(batch.number > 0);
    // Each payee's IBAN and BIC as a pair: the invoice's, else the carrier's, without blanks.
    QSqlQuery q =
        f.t.session.db.exec(u"SELECT PORCIS, IBAN, BIC, MENA, CAST(CASTKA AS CHAR) FROM saldo_prikaz "
                            "WHERE PRIKAZCISLO = ? ORDER BY id"_s,
                            {batch.number});
    QStringList rows;
    while (q.next())
        rows << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                            q.value(3).toString(), q.value(4).toString()}
                    .join(u' ');
    QCOMPARE(rows, (QStringList{u"202400031 DE89370400440532013000 COBADEFFXXX EUR 1210.00"_s,
                                u"202400032 PL61109010140000071219812874  EUR 300.29"_s}));
    QCOMPARE(f.t.session.db
                 .scalar(u"SELECT CONCAT(MSGID, ' ', POCET, ' ', CASTKA) FROM saldo_prikaz_sepa "
                         "WHERE PRIKAZCISLO = ?"_s,
                         {batch.number})
                 .toString(),
             SepaWriter::msgId(batch.number) + u" 2 1510.29"_s);

    SepaOrderFile sepa(f.t.session.db);
    QVERIFY(sepa.isSepaBatch(batch.number));
    const Result<QString> path = sepa.write(batch.number, f.folder.path(), u"Spedice Halux"_s);
    QVERIFY2(path, qPrintable(path.error()));
    QCOMPARE(*path, f.folder.filePath(SepaOrderFile::fileName(batch.number)));
    QCOMPARE(QDir(f.folder.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{SepaOrderFile::fileName(batch.number)});
    QFile file(*path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray xml = file.readAll();
    file.close();
    QCOMPARE(schemaErrors(xml), QString());
    QCOMPARE(values(xml, u"GrpHdr/CtrlSum"_s), QStringList{u"1510.29"_s});
    QCOMPARE(values(xml, u"PmtInf/CdtTrfTxInf/RmtInf/Ustrd"_s), (QStringList{u"RE-2024/17"_s, u"FV/0042"_s}));
    QCOMPARE(values(xml, u"PmtInf/ReqdExctnDt"_s), QStringList{u"2024-06-17"_s});
    QCOMPARE(f.t.session.db
                 .scalar(u"SELECT ZAPSANO IS NOT NULL AND SOUBOR = ? FROM saldo_prikaz_sepa WHERE "
                         "PRIKAZCISLO = ?"_s,
                         {QDir::toNativeSeparators(*path), batch.number})
                 .toInt(),
             1);

    // Written again: the same message under the same name, no second file.
    const Result<QString> again = sepa.write(batch.number, f.folder.path(), u"Spedice Halux"_s);
    QVERIFY(again);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), xml);
    QCOMPARE(QDir(f.folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

    // A CZK batch has no SEPA message.
    QVERIFY(!sepa.isSepaBatch(batch.number + 1));
    // Deleting the batch deletes its message too.
    f.store.deleteBatch(batch.number);
    QVERIFY(!sepa.isSepaBatch(batch.number));
}

void TstSepa::carrierWithoutIbanRefused() {
    EurFixture f(u"sepa_noiban"_s);
    const int noIban = f.idOf(u"202400033"_s);
    QCOMPARE(refusalOf([&] { f.store.setAmount(noIban, u"PC"_s, Money::fromWhole(500)); }),
             u"Nelze. Dopravce Ohne Konto KG nemá IBAN (platba v EUR)."_s);
    QCOMPARE(refusalOf([&] { f.store.payRemaining(noIban); }),
             u"Nelze. Dopravce Ohne Konto KG nemá IBAN (platba v EUR)."_s);
    // An amount that got in before the carrier lost its IBAN: the whole batch is refused by name.
    f.store.setAmount(f.idOf(u"202400031"_s), u"PC"_s, Money::fromWhole(100));
    f.t.session.db.exec(u"UPDATE "_s + sqlIdentifier(f.store.table()) + u" SET PC = 500 WHERE id = ?"_s,
                        {noIban});
    const QString refused = refusalOf([&] { f.store.writeBatch(f.bank, QDate(2024, 6, 17)); });
    QVERIFY2(refused.startsWith(u"Dopravce Ohne Konto KG (faktura A-7) nemá IBAN."_s), qPrintable(refused));
    QCOMPARE(count(f.t.session.db, u"SELECT COUNT(*) FROM saldo_prikaz"_s), 0);
    QCOMPARE(count(f.t.session.db, u"SELECT COUNT(*) FROM saldo_prikaz_sepa"_s), 0);
    QCOMPARE(count(f.t.session.db, u"SELECT COUNT(*) FROM cisdokl WHERE TYPD = 'PRIK'"_s), 0);
    // Nor without the firm's own IBAN.
    f.t.session.db.exec(u"UPDATE "_s + sqlIdentifier(f.store.table()) + u" SET PC = 0 WHERE id = ?"_s,
                        {noIban});
    BankSettings noOwn = f.bank;
    noOwn.iban.clear();
    QVERIFY(refusalOf([&] {
                f.store.writeBatch(noOwn, QDate(2024, 6, 17));
            }).startsWith(u"Vlastní účet v EUR nemá IBAN."_s));
    QCOMPARE(count(f.t.session.db, u"SELECT COUNT(*) FROM saldo_prikaz"_s), 0);
    // Once the carrier has an IBAN again the same action goes in, once.
    const PaymentOrderStore::Batch batch = f.store.writeBatch(f.bank, QDate(2024, 6, 17));
    QVERIFY(batch.number > 0);
    QCOMPARE(count(f.t.session.db, u"SELECT COUNT(*) FROM saldo_prikaz"_s), 1);
}

void TstSepa::failedWriteLeavesNoFile() {
    EurFixture f(u"sepa_failed"_s);
    f.store.setAmount(f.idOf(u"202400031"_s), u"PC"_s, Money::fromWhole(100));
    const int n = f.store.writeBatch(f.bank, QDate(2024, 6, 17)).number;
    SepaOrderFile sepa(f.t.session.db);
    // The file's name taken by a folder: the rename fails and nothing is left but that folder.
    QVERIFY(QDir(f.folder.path()).mkdir(SepaOrderFile::fileName(n)));
    const Result<QString> r = sepa.write(n, f.folder.path(), u"Spedice Halux"_s);
    QVERIFY(!r);
    QVERIFY2(r.error().endsWith(u"Soubor SEPA nebyl vytvořen."_s), qPrintable(r.error()));
    QCOMPARE(QDir(f.folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{SepaOrderFile::fileName(n)});
    QCOMPARE(count(f.t.session.db, u"SELECT COUNT(*) FROM saldo_prikaz_sepa WHERE ZAPSANO IS NOT NULL"_s), 0);
    // A bank folder that does not exist is named.
    const Result<QString> missing = sepa.write(n, f.folder.filePath(u"chybi"_s), u"Spedice Halux"_s);
    QVERIFY(!missing);
    QVERIFY2(missing.error().startsWith(u"Složka pro banku "_s), qPrintable(missing.error()));
}

QTEST_GUILESS_MAIN(TstSepa)
#include "tst_sepa.moc"
