#include "HttpsTestServer.h"
#include "common/HttpFetch.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestHttpFetch : public QObject {
    Q_OBJECT

private:
    TestCertificates certs_;
    HttpsTestServer server_;
    HttpsTestServer untrusted_;
    HttpsTestServer plain_;
    QTemporaryDir files_;

    HttpFetchOptions options() const { return {QStringLiteral("kalvet"), certs_.caFile()}; }
    QString file(const QString& name) const { return files_.filePath(name); }

    static QByteArray contents(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void put(const QString& path, const QByteArray& data) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(data);
    }
    int filesIn(const QString& folder) const { return int(QDir(folder).entryList(QDir::Files).size()); }
    static bool curlMapped() { return contents(QStringLiteral("/proc/self/maps")).contains("/libcurl"); }

private Q_SLOTS:
    void initTestCase() {
        // libcurl is not linked: it comes into the process with the first transfer.
        QVERIFY(!curlMapped());
        clearProxyEnvironment();
        QVERIFY(certs_.make());
        QVERIFY(server_.start(certs_));
        QVERIFY(untrusted_.start(certs_, false));
        QVERIFY(plain_.start(certs_, true, true));
    }

    void cleanupTestCase() { QVERIFY(curlMapped()); }

    // Redirects are followed to HTTPS only, whatever the case of the scheme; a redirect to plain
    // HTTP fails and leaves the file alone.
    void redirectsOnlyToHttps_data() {
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<bool>("toPlain");
        QTest::addColumn<bool>("followed");
        QTest::addRow("https to https") << QStringLiteral("https") << false << true;
        QTest::addRow("HTTPS to https") << QStringLiteral("HTTPS") << false << true;
        QTest::addRow("https to http") << QStringLiteral("https") << true << false;
        QTest::addRow("Https to http") << QStringLiteral("Https") << true << false;
        QTest::addRow("HTTPS to http") << QStringLiteral("HTTPS") << true << false;
        QTest::addRow("hTtPs to http") << QStringLiteral("hTtPs") << true << false;
    }
    void redirectsOnlyToHttps() {
        QFETCH(QString, scheme);
        QFETCH(bool, toPlain);
        QFETCH(bool, followed);
        const QString body = file(QStringLiteral("moved.txt"));
        put(body, "the target");
        const QString target = (toPlain ? plain_ : server_).baseUrl() + QStringLiteral("/target");
        server_.writeMap({QStringLiteral("302 /r =>") + target, QStringLiteral("200 /target ") + body});
        plain_.writeMap({QStringLiteral("200 /target ") + body});
        const QString out = file(QStringLiteral("redirected.txt"));
        put(out, "before");
        const QString url = scheme + server_.baseUrl().mid(5) + QStringLiteral("/r");
        QCOMPARE(httpFetchToFile(url, out, options()), followed);
        QCOMPARE(contents(out), followed ? QByteArray("the target") : QByteArray("before"));
        QCOMPARE(plain_.requests().size(), 0);
    }

    // Every status counts as an answer; its body is saved, and the request carries the
    // agent and the headers that forbid cached answers.
    void savesBodyOfAnyStatus_data() {
        QTest::addColumn<int>("status");
        QTest::addRow("200") << 200;
        QTest::addRow("404") << 404;
        QTest::addRow("500") << 500;
    }
    void savesBodyOfAnyStatus() {
        QFETCH(int, status);
        const QString body = file(QStringLiteral("body.json"));
        put(body, "{\"kod\": \"NENALEZENO\", \"popis\": \"Subjekt nenalezen\"}");
        server_.writeMap({QStringLiteral("%1 /a/b %2").arg(status).arg(body)});
        const QString target = file(QStringLiteral("out_%1.txt").arg(status));

        QVERIFY(httpFetchToFile(server_.baseUrl() + QStringLiteral("/a/b"), target, options()));
        QCOMPARE(contents(target), contents(body));

        const QList<QJsonObject> requests = server_.requests();
        QCOMPARE(requests.size(), 1);
        const QJsonObject headers = requests[0][QStringLiteral("headers")].toObject();
        QCOMPARE(headers[QStringLiteral("user-agent")].toString(), QStringLiteral("kalvet"));
        QCOMPARE(headers[QStringLiteral("cache-control")].toString(), QStringLiteral("no-cache"));
        QCOMPARE(headers[QStringLiteral("pragma")].toString(), QStringLiteral("no-cache"));
    }

    // A body of many blocks with every byte value arrives unchanged; an existing file
    // is replaced, an empty body gives an empty file.
    void copiesBodyExactly() {
        QByteArray big;
        for (int i = 0; i < 300 * 1024 + 7; ++i)
            big += char((i * 7 + i / 1024) & 0xff);
        const QString source = file(QStringLiteral("big.bin"));
        put(source, big);
        const QString target = file(QStringLiteral("big_out.bin"));
        put(target, QByteArray(500 * 1024, 'x'));
        server_.writeMap({QStringLiteral("200 /big %1").arg(source), QStringLiteral("200 /empty -")});

        QVERIFY(httpFetchToFile(server_.baseUrl() + QStringLiteral("/big"), target, options()));
        QCOMPARE(contents(target), big);

        QVERIFY(httpFetchToFile(server_.baseUrl() + QStringLiteral("/empty"), target, options()));
        QVERIFY(QFile::exists(target));
        QCOMPARE(QFileInfo(target).size(), 0);
    }

    // A failed fetch leaves no file behind, and an existing file exactly as it was.
    void failureLeavesFilesAlone_data() {
        QTest::addColumn<QString>("kind");
        QTest::addRow("certificate not trusted") << QStringLiteral("untrusted");
        QTest::addRow("no CA file: test CA unknown") << QStringLiteral("noca");
        QTest::addRow("host name not in certificate") << QStringLiteral("wrongname");
        QTest::addRow("connection refused") << QStringLiteral("refused");
        QTest::addRow("unknown host") << QStringLiteral("unknownhost");
    }
    void failureLeavesFilesAlone() {
        QFETCH(QString, kind);
        server_.writeMap({QStringLiteral("200 * -")});
        untrusted_.writeMap({QStringLiteral("200 * -")});
        HttpFetchOptions opts = options();
        QString url;
        if (kind == QLatin1String("untrusted")) {
            url = untrusted_.baseUrl() + QStringLiteral("/x");
        } else if (kind == QLatin1String("noca")) {
            opts.caFile.clear();
            url = server_.baseUrl() + QStringLiteral("/x");
        } else if (kind == QLatin1String("wrongname")) {
            // 127.0.0.2 reaches the same listener on Linux but is not a name of the certificate.
            url = QStringLiteral("https://127.0.0.2:%1/x").arg(server_.port());
        } else if (kind == QLatin1String("refused")) {
            url = QStringLiteral("https://127.0.0.1:1/x");
        } else {
            url = QStringLiteral("https://no-such-host.invalid/x");
        }

        QTemporaryDir dir;
        const QString existing = dir.filePath(QStringLiteral("existing.txt"));
        put(existing, "old contents");
        const QDateTime before = QFileInfo(existing).lastModified();
        QVERIFY(!httpFetchToFile(url, existing, opts));
        QCOMPARE(contents(existing), QByteArray("old contents"));
        QCOMPARE(QFileInfo(existing).lastModified(), before);

        const QString fresh = dir.filePath(QStringLiteral("fresh.txt"));
        QVERIFY(!httpFetchToFile(url, fresh, opts));
        QVERIFY(!QFile::exists(fresh));
        QCOMPARE(filesIn(dir.path()), 1); // no temporary file left either
    }

    // Only https:// in any case is fetched; a plain http:// address is refused before anything is
    // sent, and the file is left alone.
    void onlyHttpsIsFetched_data() {
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<bool>("secure");
        QTest::addRow("https") << QStringLiteral("https") << true;
        QTest::addRow("HtTpS") << QStringLiteral("HtTpS") << true;
        QTest::addRow("http") << QStringLiteral("http") << false;
        QTest::addRow("HTTP") << QStringLiteral("HTTP") << false;
        QTest::addRow("Http") << QStringLiteral("Http") << false;
    }
    void onlyHttpsIsFetched() {
        QFETCH(QString, scheme);
        QFETCH(bool, secure);
        server_.writeMap({QStringLiteral("200 * -")});
        plain_.writeMap({QStringLiteral("200 * -")});
        const QString url =
            scheme + (secure ? server_ : plain_).baseUrl().mid(secure ? 5 : 4) + QStringLiteral("/x");
        const QString out = file(QStringLiteral("scheme.txt"));
        put(out, "before");
        const HttpFetchResult r = httpFetch(url, out, options());
        QCOMPARE(r.ok(), secure);
        QCOMPARE(contents(out), secure ? QByteArray() : QByteArray("before"));
        if (!secure)
            QCOMPARE(int(r.failure), int(HttpFetchResult::Failure::NotHttps));
        QCOMPARE(plain_.requests().size(), 0);
    }

    // A body longer than the limit is broken off whether the server announces its length or not;
    // nothing of it is kept and a file already there stays as it was. One at the limit is whole.
    void bodyLimit_data() {
        QTest::addColumn<bool>("announced");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<bool>("kept");
        const qint64 size = 300 * 1024 + 5;
        QTest::addRow("announced, at the limit") << true << size << true;
        QTest::addRow("announced, one byte over") << true << size - 1 << false;
        QTest::addRow("streamed, at the limit") << false << size << true;
        QTest::addRow("streamed, one byte over") << false << size - 1 << false;
        QTest::addRow("streamed, far over") << false << qint64(1000) << false;
    }
    void bodyLimit() {
        QFETCH(bool, announced);
        QFETCH(qint64, limit);
        QFETCH(bool, kept);
        QByteArray body(300 * 1024 + 5, 'b');
        const QString source = file(QStringLiteral("limited.bin"));
        put(source, body);
        server_.writeMap(
            {QStringLiteral("200 /l ") + (announced ? QString() : QStringLiteral("~")) + source});
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("out.bin"));
        put(target, "old");
        HttpFetchOptions opts = options();
        opts.maxBytes = limit;
        const HttpFetchResult r = httpFetch(server_.baseUrl() + QStringLiteral("/l"), target, opts);
        QCOMPARE(int(r.failure),
                 int(kept ? HttpFetchResult::Failure::None : HttpFetchResult::Failure::TooLarge));
        QCOMPARE(contents(target), kept ? body : QByteArray("old"));
        QCOMPARE(r.bytes, kept ? qint64(body.size()) : 0);
        QCOMPARE(filesIn(dir.path()), 1);
    }

    // The body streams through the digest and the progress as it is written; progress that says
    // stop breaks the transfer off and keeps nothing.
    void digestAndProgressWhileStreaming_data() {
        QTest::addColumn<bool>("stop");
        QTest::addRow("to the end") << false;
        QTest::addRow("stopped halfway") << true;
    }
    void digestAndProgressWhileStreaming() {
        QFETCH(bool, stop);
        QByteArray body;
        for (int i = 0; i < 2 * 1024 * 1024; ++i)
            body += char((i * 13 + i / 4096) & 0xff);
        const QString source = file(QStringLiteral("streamed.bin"));
        put(source, body);
        server_.writeMap({QStringLiteral("200 /s ~") + source});
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("out.bin"));
        QCryptographicHash digest(QCryptographicHash::Sha256);
        QList<qint64> seen;
        HttpFetchOptions opts = options();
        opts.digest = &digest;
        opts.progress = [&](qint64 received, qint64) {
            seen << received;
            return !stop || received < body.size() / 2;
        };
        const HttpFetchResult r = httpFetch(server_.baseUrl() + QStringLiteral("/s"), target, opts);
        QVERIFY(!seen.isEmpty());
        QVERIFY(std::is_sorted(seen.begin(), seen.end()));
        if (stop) {
            QCOMPARE(int(r.failure), int(HttpFetchResult::Failure::Stopped));
            QVERIFY(seen.last() < body.size());
            QCOMPARE(filesIn(dir.path()), 0);
        } else {
            QVERIFY(r.ok());
            QCOMPARE(seen.last(), qint64(body.size()));
            // Seen on the way, not only at the end.
            QVERIFY(
                std::any_of(seen.begin(), seen.end(), [&](qint64 n) { return n > 0 && n < body.size(); }));
            QCOMPARE(digest.result(), QCryptographicHash::hash(body, QCryptographicHash::Sha256));
            QCOMPARE(contents(target), body);
        }
    }

    void unwritableTargetFails() {
        server_.writeMap({QStringLiteral("200 * -")});
        QVERIFY(!httpFetchToFile(server_.baseUrl() + QStringLiteral("/x"),
                                 file(QStringLiteral("no/such/folder/out.txt")), options()));
    }
};

QTEST_GUILESS_MAIN(TestHttpFetch)
#include "tst_httpfetch.moc"
