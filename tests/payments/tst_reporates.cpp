// The ČNB repo-rate history read from its text file and fetched over HTTPS from a local server
// that trusts only the test CA, into the table the interest is taken from.
#include "HttpsTestServer.h"
#include "TestSession.h"
#include "payments/ReminderStore.h"
#include "payments/RepoRateFetch.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TstRepoRates : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        clearProxyEnvironment();
        QVERIFY(certs_.make());
        QVERIFY(server_.start(certs_));
    }

    void parse_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("rates"); // "date=rate;..." or the refusal's part
        QTest::newRow("header and compact dates")
            << QByteArray("VALID_FROM|CNB_REPO_RATE_IN_%\r\n20250206|3,75\r\n20250509|3,50\r\n")
            << u"2025-02-06=3.75;2025-05-09=3.50"_s;
        QTest::newRow("Czech dates, decimal point") << QByteArray("9.5.2025|3.5\n") << u"2025-05-09=3.50"_s;
        QTest::newRow("a line that is no rate")
            << QByteArray("20250206|3,75\n<html>chyba</html>\n") << u"řádek 2: očekáváno datum"_s;
        QTest::newRow("rate out of range") << QByteArray("20250206|375\n") << u"řádek 1: sazba není číslo"_s;
        QTest::newRow("not a number") << QByteArray("20250206|tři\n") << u"řádek 1: sazba není číslo"_s;
        QTest::newRow("nothing") << QByteArray("VALID_FROM|CNB_REPO_RATE_IN_%\n") << u"žádnou sazbu"_s;
    }
    void parse() {
        QFETCH(QByteArray, text);
        QFETCH(QString, rates);
        const auto r = parseRepoHistory(text);
        if (!rates.contains(u'=')) {
            QVERIFY(!r);
            QVERIFY2(r.error().contains(rates), qPrintable(r.error()));
            return;
        }
        QVERIFY2(r, qPrintable(r.error()));
        QStringList got;
        for (const RepoRate& x : *r)
            got << x.validFrom.toString(Qt::ISODate) + u'=' + x.rate.toString(2);
        QCOMPARE(got.join(u';'), rates);
    }

    // New and changed rates stored, the user's own rows kept; a second fetch changes nothing; a
    // failed or refused fetch leaves the table as it was.
    void fetchIntoTable() {
        TestSession t(u"reporates"_s);
        ReminderStore store(t.session);
        store.saveRepoRate(QDate(2026, 2, 5), *Money::parse(u"3.25"_s)); // typed by the user
        const int before = int(store.repoRates().size());
        serve(200, "VALID_FROM|CNB_REPO_RATE_IN_%\n20250509|3,50\n20251106|3,40\n20240628|4,70\n");
        const RepoRateSource source{server_.baseUrl() + u"/repo.txt"_s, certs_.caFile()};
        const Result<int> first = fetchRepoRates(source, store);
        QVERIFY2(first, qPrintable(first.error()));
        QCOMPARE(*first, 2); // 6.11.2025 new, 28.6.2024 corrected
        const std::vector<RepoRate> rates = store.repoRates();
        QCOMPARE(int(rates.size()), before + 1);
        QCOMPARE(LateInterest::repoRateOn(rates, QDate(2024, 7, 1))->toString(2), u"4.70"_s);
        QCOMPARE(LateInterest::repoRateOn(rates, QDate(2026, 3, 1))->toString(2), u"3.25"_s);
        QCOMPARE(*fetchRepoRates(source, store), 0);

        serve(404, "Not found");
        const Result<int> missing = fetchRepoRates(source, store);
        QVERIFY(!missing);
        QVERIFY(missing.error().contains(u"nepodařilo stáhnout"_s));
        serve(200, "20250509|3,50\nnic\n");
        QVERIFY(!fetchRepoRates(source, store));
        const int requests = int(server_.requests().size());
        const Result<int> plain =
            fetchRepoRates({QString(source.url).replace(u"https:"_s, u"http:"_s), {}}, store);
        QVERIFY(!plain);
        QCOMPARE(plain.error(),
                 u"Adresa repo sazeb ČNB musí začínat https:// (dorva.ini, oddíl Upominky, klíč RepoURL)."_s);
        QCOMPARE(int(server_.requests().size()), requests);
        QCOMPARE(int(store.repoRates().size()), before + 1);
    }

private:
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

QTEST_GUILESS_MAIN(TstRepoRates)
#include "tst_reporates.moc"
