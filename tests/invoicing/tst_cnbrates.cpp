#include "HttpsTestServer.h"
#include "TestDb.h"
#include "invoicing/CnbRates.h"

#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

// The bank's daily fixing read from its text format, and fetched over HTTPS from a local server
// that trusts only the test CA.
class TstCnbRates : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void perUnitRates_data();
    void perUnitRates();
    void malformedRefused_data();
    void malformedRefused();
    void urlCarriesTheDate();
    void fetch_data();
    void fetch();
    void fetchFails_data();
    void fetchFails();
    void settingRead_data();
    void settingRead();

private:
    static QByteArray fixture() {
        QFile f(fixturePath(u"invoicing/cnb_denni_kurz.txt"_s));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void serve(int status, const QByteArray& body) {
        QFile f(files_.filePath(u"body.txt"_s));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(body);
        f.close();
        server_.writeMap({u"%1 * %2"_s.arg(status).arg(f.fileName())});
    }

    TestCertificates certs_;
    HttpsTestServer server_;
    QTemporaryDir files_;
};

void TstCnbRates::initTestCase() {
    clearProxyEnvironment();
    QVERIFY(certs_.make());
    QVERIFY(server_.start(certs_));
}

void TstCnbRates::perUnitRates_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("amount");
    QTest::addColumn<QString>("perUnit");
    QTest::newRow("EUR per 1") << u"EUR"_s << 1 << u"24.335"_s;
    QTest::newRow("HUF per 100") << u"HUF"_s << 100 << u"0.06117"_s;
    QTest::newRow("JPY per 100") << u"JPY"_s << 100 << u"0.15623"_s;
    // 1.459 / 1000 = 0.001459 exactly; six places are kept.
    QTest::newRow("IDR per 1000") << u"IDR"_s << 1000 << u"0.001459"_s;
}

void TstCnbRates::perUnitRates() {
    QFETCH(QString, code);
    QFETCH(int, amount);
    QFETCH(QString, perUnit);
    const Result<CnbFixing> f = parseCnbFixing(fixture());
    QVERIFY2(f, qPrintable(f.error()));
    QCOMPARE(f->date, QDate(2026, 12, 18));
    QCOMPARE(f->rates.size(), 5);
    const CnbRate* r = f->find(code);
    QVERIFY(r);
    QCOMPARE(r->amount, amount);
    QCOMPARE(r->perUnit, perUnit);
    QVERIFY(!f->find(u"USD"_s));
}

void TstCnbRates::malformedRefused_data() {
    QTest::addColumn<QByteArray>("text");
    const QByteArray head =
        "18.12.2026 #245\nzem\xc4\x9b|m\xc4\x9bna|mno\xc5\xbestv\xc3\xad|k\xc3\xb3\x64|kurz\n";
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("html page") << QByteArray("<html><body>Not found</body></html>\n");
    QTest::newRow("no rate lines") << head;
    QTest::newRow("no date") << QByteArray(
        "zeme|mena|mnozstvi|kod|kurz\nEMU|euro|1|EUR|24,335\nA|b|1|USD|1\n");
    QTest::newRow("bad date") << QByteArray("32.12.2026 #245\n") + head.mid(16) + "EMU|euro|1|EUR|24,335\n";
    QTest::newRow("four fields") << head + "EMU|euro|1|24,335\n";
    QTest::newRow("amount zero") << head + "EMU|euro|0|EUR|24,335\n";
    QTest::newRow("amount text") << head + "EMU|euro|sto|EUR|24,335\n";
    QTest::newRow("rate text") << head + "EMU|euro|1|EUR|n/a\n";
    QTest::newRow("rate zero") << head + "EMU|euro|1|EUR|0,000\n";
    QTest::newRow("negative rate") << head + "EMU|euro|1|EUR|-24,335\n";
    QTest::newRow("code lowercase") << head + "EMU|euro|1|eur|24,335\n";
    QTest::newRow("bad line after good") << head + "EMU|euro|1|EUR|24,335\nbroken\n";
}

void TstCnbRates::malformedRefused() {
    QFETCH(QByteArray, text);
    const Result<CnbFixing> f = parseCnbFixing(text);
    QVERIFY(!f);
    QVERIFY2(f.error().startsWith(u"Soubor kurzů ČNB nemá očekávaný tvar"_s), qPrintable(f.error()));
}

void TstCnbRates::urlCarriesTheDate() {
    QCOMPARE(cnbFixingUrl(u"https://bank.example/denni_kurz.txt"_s, QDate(2026, 1, 5)),
             u"https://bank.example/denni_kurz.txt?date=05.01.2026"_s);
    QCOMPARE(cnbFixingUrl(u"https://bank.example/k.txt?date=01.01.2020&x=1"_s, QDate(2026, 1, 5)),
             u"https://bank.example/k.txt?x=1&date=05.01.2026"_s);
}

void TstCnbRates::fetch_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("rate");  // empty: refused
    QTest::addColumn<QString>("error"); // part of the message
    QTest::newRow("EUR") << 200 << fixture() << u"EUR"_s << u"24.335"_s << QString();
    QTest::newRow("HUF") << 200 << fixture() << u"HUF"_s << u"0.06117"_s << QString();
    QTest::newRow("currency missing")
        << 200 << fixture() << u"USD"_s << QString() << u"neobsahují měnu USD"_s;
    // Any answer but 200 is refused, also one whose body reads as a fixing.
    QTest::newRow("error page") << 404 << QByteArray("Not found") << u"EUR"_s << QString()
                                << u"nepodařilo stáhnout"_s;
    QTest::newRow("server error, fixing body")
        << 500 << fixture() << u"EUR"_s << QString() << u"nepodařilo stáhnout"_s;
    QTest::newRow("not found, fixing body")
        << 404 << fixture() << u"EUR"_s << QString() << u"nepodařilo stáhnout"_s;
    QTest::newRow("203, fixing body")
        << 203 << fixture() << u"EUR"_s << QString() << u"nepodařilo stáhnout"_s;
}

void TstCnbRates::fetch() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, code);
    QFETCH(QString, rate);
    QFETCH(QString, error);
    serve(status, body);
    const CnbSource source{server_.baseUrl() + u"/denni_kurz.txt"_s, certs_.caFile()};
    const Result<QString> r = fetchCnbRate(source, QDate(2026, 12, 18), code);
    const QList<QJsonObject> requests = server_.requests();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].value(u"target"_s).toString(), u"/denni_kurz.txt?date=18.12.2026"_s);
    if (rate.isEmpty()) {
        QVERIFY(!r);
        QVERIFY2(r.error().contains(error), qPrintable(r.error()));
        QVERIFY(r.error().contains(u"kurz zůstává beze změny"_s, Qt::CaseInsensitive));
    } else {
        QVERIFY2(r, qPrintable(r.error()));
        QCOMPARE(*r, rate);
    }
}

// No address, a plain HTTP address, a server the test CA did not sign for, nobody listening.
void TstCnbRates::fetchFails_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("withCa");
    QTest::addColumn<QString>("error");
    const QString base = server_.baseUrl() + u"/denni_kurz.txt"_s;
    QTest::newRow("no address") << QString() << true << u"není nastavena"_s;
    QTest::newRow("plain http") << QString(base).replace(u"https:"_s, u"http:"_s) << true << u"https://"_s;
    QTest::newRow("plain HTTP") << QString(base).replace(u"https:"_s, u"HTTP:"_s) << true << u"https://"_s;
    QTest::newRow("CA not trusted") << base << false << u"nepodařilo stáhnout"_s;
    QTest::newRow("nobody listening")
        << u"https://127.0.0.1:1/denni_kurz.txt"_s << true << u"nepodařilo stáhnout"_s;
}

void TstCnbRates::fetchFails() {
    QFETCH(QString, url);
    QFETCH(bool, withCa);
    QFETCH(QString, error);
    serve(200, fixture());
    const Result<QString> r =
        fetchCnbRate({url, withCa ? certs_.caFile() : QString()}, QDate(2026, 12, 18), u"EUR"_s);
    QVERIFY(!r);
    QVERIFY2(r.error().contains(error), qPrintable(r.error()));
}

// dorva.ini [Kurzy] as read: an address that is not https:// is refused before anything is asked;
// HTTPS in any case is taken, with a relative CA file from the program folder.
void TstCnbRates::settingRead_data() {
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<bool>("taken");
    QTest::newRow("https") << u"https"_s << true;
    QTest::newRow("HTTPS") << u"HTTPS"_s << true;
    QTest::newRow("http") << u"http"_s << false;
    QTest::newRow("Http") << u"Http"_s << false;
}

void TstCnbRates::settingRead() {
    QFETCH(QString, scheme);
    QFETCH(bool, taken);
    serve(200, fixture());
    QTemporaryDir program;
    QVERIFY(QFile::copy(certs_.caFile(), program.filePath(u"ca.pem"_s)));
    QFile ini(program.filePath(u"dorva.ini"_s));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(
        u"[Kurzy]\r\nURL=%1%2/denni_kurz.txt\r\nCAFile=ca.pem\r\n"_s.arg(scheme, server_.baseUrl().mid(5))
            .toUtf8());
    ini.close();
    const QString folder = program.path() + u'/';
    const Result<CnbSource> source = CnbSource::fromIni(folder);
    QCOMPARE(bool(source), taken);
    const Result<QString> rate = fetchCnbRate(folder, QDate(2026, 12, 18), u"EUR"_s);
    QCOMPARE(bool(rate), taken);
    if (taken) {
        QCOMPARE(source->caFile, program.filePath(u"ca.pem"_s));
        QCOMPARE(server_.requests().size(), 1);
    } else {
        const QString refusal =
            u"Adresa kurzů ČNB musí začínat https:// (dorva.ini, oddíl Kurzy, klíč URL)."_s;
        QCOMPARE(source.error(), refusal);
        QCOMPARE(rate.error(), refusal);
        QCOMPARE(server_.requests().size(), 0);
    }
}

QTEST_GUILESS_MAIN(TstCnbRates)
#include "tst_cnbrates.moc"
