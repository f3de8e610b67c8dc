#include "HttpsTestServer.h"
#include "TestSession.h"
#include "common/Db.h"
#include "partners/VatRegister.h"
#include "partners/VatRegisterCheck.h"
#include "partners/VatRegisterStore.h"
#include "partners/Vies.h"

#include <QFile>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QByteArray fixture(const QString& name) {
    QFile f(fixturePath(u"partners/vat/"_s + name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The VAT register and VIES clients: the answers read, refused and cached, against a local
// HTTPS peer that answers as both services do.
class TstVatRegister : public QObject {
    Q_OBJECT
    TestCertificates certs_;
    HttpsTestServer server_;

    void writeIni(const TestSession& t, const QString& url, int timeout = 5) {
        QFile f(t.file(u"dorva.ini"_s));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(("[RegistrDPH]\r\nURL=" + url + "\r\nCAFile=" + certs_.caFile() + "\r\nTimeout=" +
                 QString::number(timeout) + "\r\nLimit=540000\r\n[VIES]\r\nURL=" + server_.baseUrl() +
                 "/vies\r\nCAFile=" + certs_.caFile() + "\r\nTimeout=" + QString::number(timeout) + "\r\n")
                    .toUtf8());
    }
    VatRegisterCheck checkOf(TestSession& t) {
        return VatRegisterCheck(t.session.db, t.clock,
                                VatServiceSettings::fromIni(t.session.programFolder, u"RegistrDPH"_s));
    }
private slots:
    void initTestCase() {
        clearProxyEnvironment();
        QVERIFY(certs_.make());
        QVERIFY(server_.start(certs_));
    }

    void readsTheRegistersAnswer() {
        const Result<QList<VatPayerStatus>> r = parseVatRegisterAnswer(fixture(u"register_ok.xml"_s));
        QVERIFY2(r.ok(), qPrintable(r.error()));
        QCOMPARE(r->size(), 3);
        QCOMPARE(r->at(0).dic, u"CZ12345678"_s);
        QVERIFY(r->at(0).unreliable());
        QCOMPARE(r->at(0).accounts, QStringList{u"1234567/0300"_s});
        QCOMPARE(r->at(1).status, u"NE"_s);
        QCOMPARE(r->at(1).accounts, (QStringList{u"19-2000145399/0800"_s, u"SK3112000000198742637541"_s}));
        QCOMPARE(r->at(2).status, u"NENALEZEN"_s);
        QVERIFY(r->at(2).accounts.isEmpty());
    }

    void refusesBadAnswers_data() {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("told");
        QTest::newRow("status not 0")
            << fixture(u"register_outage.xml"_s) << u"Technologická odstávka (kód 1)"_s;
        QTest::newRow("SOAP fault") << fixture(u"fault.xml"_s) << u"odpověděl chybou: MS_UNAVAILABLE"_s;
        QTest::newRow("entity expansion") << fixture(u"hostile.xml"_s) << u"definicí entit"_s;
        QTest::newRow("external entity")
            << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
                          "<Envelope><status statusCode=\"0\" statusText=\"&e;\"/></Envelope>")
            << u"definicí entit"_s;
        QTest::newRow("an error page")
            << QByteArray("<html><body>502 Bad Gateway</body></html>") << u"nerozumí"_s;
        QTest::newRow("cut off") << fixture(u"register_ok.xml"_s).left(400) << u"nerozumí"_s;
        QTest::newRow("unknown status")
            << QByteArray("<Envelope><status statusCode=\"0\"/><statusPlatceDPH dic=\"12345678\" "
                          "nespolehlivyPlatce=\"MOZNA\"/></Envelope>")
            << u"nerozumí"_s;
    }
    void refusesBadAnswers() {
        QFETCH(QByteArray, xml);
        QFETCH(QString, told);
        const Result<QList<VatPayerStatus>> r = parseVatRegisterAnswer(xml);
        QVERIFY(!r.ok());
        QVERIFY2(r.error().contains(told), qPrintable(r.error()));
        QVERIFY(r.error().startsWith(u"Registr plátců DPH"_s));
    }

    void readsViesAnswers() {
        const Result<ViesAnswer> valid = parseViesAnswer(fixture(u"vies_valid.xml"_s));
        QVERIFY2(valid.ok(), qPrintable(valid.error()));
        QVERIFY(valid->valid);
        QCOMPARE(valid->name, u"Spedition Müller & Söhne GmbH"_s);
        QCOMPARE(valid->address, u"Hafenstraße 5, 20457 Hamburg"_s);
        const Result<ViesAnswer> invalid = parseViesAnswer(fixture(u"vies_invalid.xml"_s));
        QVERIFY(invalid.ok());
        QVERIFY(!invalid->valid);
        QVERIFY(invalid->name.isEmpty() && invalid->address.isEmpty());
        const Result<ViesAnswer> fault = parseViesAnswer(fixture(u"fault.xml"_s));
        QCOMPARE(fault.error(), u"Služba VIES odpověděla chybou: registr členského státu je nedostupný"_s);
        QVERIFY(parseViesAnswer(fixture(u"hostile.xml"_s)).error().contains(u"definicí entit"_s));
    }

    void vatNumbers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("czech");
        QTest::addColumn<QString>("eu");
        QTest::newRow("czech") << u" cz 12345678 "_s << u"CZ12345678"_s << QString();
        QTest::newRow("czech ten digits") << u"CZ8001011234"_s << u"CZ8001011234"_s << QString();
        QTest::newRow("czech too short") << u"CZ1234567"_s << QString() << QString();
        QTest::newRow("czech with letters") << u"CZ1234567A"_s << QString() << QString();
        QTest::newRow("german") << u"de 123.456.789"_s << QString() << u"DE123456789"_s;
        QTest::newRow("greek as EL") << u"EL094259216"_s << QString() << u"EL094259216"_s;
        QTest::newRow("not a state") << u"US123456789"_s << QString() << QString();
        QTest::newRow("markup") << u"DE12<a>"_s << QString() << QString();
    }
    void vatNumbers() {
        QFETCH(QString, text);
        QFETCH(QString, czech);
        QFETCH(QString, eu);
        QCOMPARE(normalizedCzechDic(text), czech);
        const std::optional<EuVatNumber> n = parseEuVatNumber(text);
        QCOMPARE(n ? n->text() : QString(), eu);
    }

    void publishedAccounts_data() {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("iban");
        QTest::addColumn<bool>("published");
        QTest::newRow("same text") << u"19-2000145399/0800"_s << QString() << true;
        QTest::newRow("leading zeros") << u"000019-2000145399/0800"_s << QString() << true;
        QTest::newRow("other bank") << u"19-2000145399/0100"_s << QString() << false;
        QTest::newRow("no prefix") << u"2000145399/0800"_s << QString() << false;
        QTest::newRow("its czech IBAN") << QString() << u"CZ65 0800 0000 1920 0014 5399"_s << true;
        QTest::newRow("foreign IBAN") << QString() << u"SK3112000000198742637541"_s << true;
        QTest::newRow("other IBAN") << QString() << u"SK3112000000198742637542"_s << false;
        QTest::newRow("nothing") << QString() << QString() << false;
    }
    void publishedAccounts() {
        QFETCH(QString, account);
        QFETCH(QString, iban);
        QFETCH(bool, published);
        QCOMPARE(isPublishedAccount(account, iban, {u"19-2000145399/0800"_s, u"SK3112000000198742637541"_s}),
                 published);
    }

    // Asked once a day; the answers kept; the request carries only the numbers.
    void asksOnceADayAndKeepsTheAnswers() {
        TestSession t(u"vatreg_fresh"_s, QDateTime(QDate(2027, 1, 3), QTime(9, 0)));
        writeIni(t, server_.baseUrl() + u"/reg"_s);
        server_.writeMap({u"200 /reg "_s + QFINDTESTDATA("../fixtures/partners/vat/register_ok.xml")});
        VatRegisterCheck check = checkOf(t);
        const QMap<QString, VatVerdict> v = check.check({u"CZ12345678"_s, u"cz 87654321"_s, u"DE1"_s});
        QCOMPARE(v.keys(), (QStringList{u"CZ12345678"_s, u"CZ87654321"_s}));
        QVERIFY(v[u"CZ12345678"_s].fresh && v[u"CZ12345678"_s].status.unreliable());
        QCOMPARE(v[u"CZ87654321"_s].stateText(), u"ověřeno 3.1.2027"_s);
        const QList<QJsonObject> asked = server_.requests();
        QCOMPARE(asked.size(), 1);
        const QString body = asked[0][u"body"_s].toString();
        QVERIFY(body.contains(u"<roz:dic>12345678</roz:dic><roz:dic>87654321</roz:dic>"_s));
        QVERIFY(body.contains(u"StatusNespolehlivyPlatceRozsirenyRequest"_s));
        QCOMPARE(asked[0][u"headers"_s].toObject()[u"soapaction"_s].toString(),
                 u"\"getStatusNespolehlivyPlatceRozsireny\""_s);
        QCOMPARE(t.session.db.scalar(u"SELECT COUNT(*) FROM registr_dph WHERE DEN = '2027-01-03'"_s).toInt(),
                 2);
        QCOMPARE(t.session.db.scalar(u"SELECT UCTY FROM registr_dph WHERE DIC = 'CZ87654321'"_s).toString(),
                 u"19-2000145399/0800\nSK3112000000198742637541"_s);

        // The same day again: from the table, nothing asked.
        server_.writeMap({u"200 /reg "_s + QFINDTESTDATA("../fixtures/partners/vat/register_reliable.xml")});
        QVERIFY(check.check(u"CZ12345678"_s).status.unreliable());
        QVERIFY(server_.requests().isEmpty());
        // The next day: asked anew, the new answer kept beside the old one.
        t.clock.set(QDateTime(QDate(2027, 1, 4), QTime(8, 0)));
        const VatVerdict next = check.check(u"CZ12345678"_s);
        QVERIFY(next.fresh && !next.status.unreliable());
        QCOMPARE(server_.requests().size(), 1);
        QCOMPARE(t.session.db.scalar(u"SELECT COUNT(*) FROM registr_dph WHERE DIC = 'CZ12345678'"_s).toInt(),
                 2);
    }

    // Whatever keeps the register from answering, the last answer kept is used and marked, or the
    // DIČ stays unverified; a hostile answer stores nothing.
    void unreachableRegisterUsesTheLastAnswer_data() {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("told");
        QTest::newRow("fault") << u"500 /reg fault.xml"_s << u"odpověděl chybou: MS_UNAVAILABLE"_s;
        QTest::newRow("outage") << u"200 /reg register_outage.xml"_s << u"Technologická odstávka"_s;
        QTest::newRow("error page") << u"503 /reg -"_s << u"odpověděl chybou (HTTP 503)"_s;
        QTest::newRow("hostile") << u"200 /reg hostile.xml"_s << u"definicí entit"_s;
        QTest::newRow("slow") << u"200 /reg !4:register_reliable.xml"_s << u"neodpověděl včas"_s;
        QTest::newRow("not there") << u"200 /jinde register_reliable.xml"_s
                                   << u"odpověděl chybou (HTTP 404)"_s;
    }
    void unreachableRegisterUsesTheLastAnswer() {
        QFETCH(QString, rule);
        QFETCH(QString, told);
        TestSession t(u"vatreg_down"_s, QDateTime(QDate(2027, 1, 4), QTime(9, 0)));
        writeIni(t, server_.baseUrl() + u"/reg"_s, 1);
        VatRegisterStore(t.session.db)
            .remember({u"CZ12345678"_s, u"ANO"_s, {u"1234567/0300"_s}},
                      QDateTime(QDate(2027, 1, 3), QTime(15, 0)));
        const QString folder = QFINDTESTDATA("../fixtures/partners/vat/fault.xml").section(u'/', 0, -2);
        const QStringList parts = rule.split(u' ');
        QString file = parts[2];
        const QString delay = file.startsWith(u'!') ? file.section(u':', 0, 0) + u':' : QString();
        file = file.mid(delay.size());
        server_.writeMap(
            {parts[0] + u' ' + parts[1] + u' ' + delay + (file == u"-"_s ? file : folder + u'/' + file)});

        VatRegisterCheck check = checkOf(t);
        const QMap<QString, VatVerdict> v = check.check({u"CZ12345678"_s, u"CZ87654321"_s});
        const VatVerdict& cached = v[u"CZ12345678"_s];
        QVERIFY(cached.known && !cached.fresh);
        QCOMPARE(cached.stateText(), u"ověřeno 3.1.2027"_s);
        QVERIFY2(cached.serviceError.contains(told), qPrintable(cached.serviceError));
        QCOMPARE(check.warning(cached, u"1234567/0300"_s, {}, Money::fromWhole(100)),
                 u"CZ12345678 je nespolehlivý plátce DPH (ověřeno 3.1.2027)."_s);
        const VatVerdict& unknown = v[u"CZ87654321"_s];
        QVERIFY(!unknown.known);
        QCOMPARE(unknown.stateText(), u"neověřeno"_s);
        QVERIFY(check.warning(unknown, u"1/0100"_s, {}, Money::fromWhole(9999999)).isEmpty());
        QCOMPARE(t.session.db.scalar(u"SELECT COUNT(*) FROM registr_dph"_s).toInt(), 1);
    }

    void plainAddressIsNeverAsked() {
        TestSession t(u"vatreg_plain"_s);
        writeIni(t, u"http://127.0.0.1:%1/reg"_s.arg(server_.port()));
        server_.writeMap({u"200 * -"_s});
        const VatVerdict v = checkOf(t).check(u"CZ12345678"_s);
        QVERIFY(!v.known);
        QVERIFY2(v.serviceError.contains(u"https://"_s), qPrintable(v.serviceError));
        QVERIFY(server_.requests().isEmpty());
    }

    // The account rule: above the limit only, published accounts in either form pass.
    void warnsOfUnpublishedAccountsAboveTheLimit_data() {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("iban");
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<QString>("warning");
        const QString told = u"Účet 5555/0100 není zveřejněn v registru plátců DPH u CZ87654321 a částka "
                             u"převyšuje 540\u00a0000 Kč (ověřeno 3.1.2027)."_s;
        QTest::newRow("unpublished, above") << u"5555/0100"_s << QString() << qint64(540001) << told;
        QTest::newRow("unpublished, at the limit")
            << u"5555/0100"_s << QString() << qint64(540000) << QString();
        QTest::newRow("published") << u"19-2000145399/0800"_s << QString() << qint64(900000) << QString();
        QTest::newRow("published IBAN")
            << QString() << u"SK3112000000198742637541"_s << qint64(900000) << QString();
    }
    void warnsOfUnpublishedAccountsAboveTheLimit() {
        QFETCH(QString, account);
        QFETCH(QString, iban);
        QFETCH(qint64, amount);
        QFETCH(QString, warning);
        TestSession t(u"vatreg_limit"_s, QDateTime(QDate(2027, 1, 3), QTime(9, 0)));
        writeIni(t, server_.baseUrl() + u"/reg"_s);
        server_.writeMap({u"200 /reg "_s + QFINDTESTDATA("../fixtures/partners/vat/register_ok.xml")});
        VatRegisterCheck check = checkOf(t);
        QCOMPARE(check.warning(check.check(u"CZ87654321"_s), account, iban, Money::fromWhole(amount)),
                 warning);
    }

    void asksVies() {
        TestSession t(u"vatreg_vies"_s);
        writeIni(t, server_.baseUrl() + u"/reg"_s, 1);
        const Result<VatServiceSettings> s = VatServiceSettings::fromIni(t.session.programFolder, u"VIES"_s);
        QVERIFY2(s.ok(), qPrintable(s.error()));
        server_.writeMap({u"200 /vies "_s + QFINDTESTDATA("../fixtures/partners/vat/vies_valid.xml")});
        const Result<ViesAnswer> a = askVies(*s, *parseEuVatNumber(u"DE123456789"_s));
        QVERIFY2(a.ok(), qPrintable(a.error()));
        QCOMPARE(a->name, u"Spedition Müller & Söhne GmbH"_s);
        const QString body = server_.requests().value(0)[u"body"_s].toString();
        QVERIFY(body.contains(
            u"<urn:countryCode>DE</urn:countryCode><urn:vatNumber>123456789</urn:vatNumber>"_s));

        server_.writeMap({u"500 /vies "_s + QFINDTESTDATA("../fixtures/partners/vat/fault.xml")});
        QCOMPARE(askVies(*s, *parseEuVatNumber(u"DE123456789"_s)).error(),
                 u"Služba VIES odpověděla chybou: registr členského státu je nedostupný"_s);
        server_.writeMap({u"200 /vies !4:"_s + QFINDTESTDATA("../fixtures/partners/vat/vies_valid.xml")});
        QCOMPARE(askVies(*s, *parseEuVatNumber(u"DE123456789"_s)).error(),
                 u"Služba VIES neodpověděla včas."_s);
    }
};

QTEST_GUILESS_MAIN(TstVatRegister)
#include "tst_vatregister.moc"
