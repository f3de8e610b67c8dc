/*
 * Runs downloadToFile against two local HTTPS servers, one with a certificate that the test CA
 * vouches for and one without. Any answer over a trusted connection counts as success and its body
 * replaces the target file, whatever the status; a failed connection or a bad URL must leave the
 * folder as it was. The certificates and servers are set up once, before the tests, which then
 * share them and one work folder.
 */
#include "HttpsTestServer.h"
#include "core/services/Download.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// The marker keeps a missing file apart from an empty one, which the 500 case expects.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
// A failing QVERIFY leaves only this helper; the test is marked as failed but its caller goes on.
void writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}
} // namespace

class TstDownload : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void anyStatusSavesTheBody_data();
    void anyStatusSavesTheBody();
    void failureLeavesTheFileAlone_data();
    void failureLeavesTheFileAlone();
    void extraCaFromTheEnvironment();

private:
    TestCertificates certs_;
    HttpsTestServer trusted_;
    HttpsTestServer untrusted_;
    QTemporaryDir work_;
};

// The proxy settings go first so that requests reach the local servers directly, and the
// certificates must exist before either server starts with them.
void TstDownload::initTestCase() {
    clearProxyEnvironment();
    QVERIFY(certs_.make());
    QVERIFY(trusted_.start(certs_, true));
    QVERIFY(untrusted_.start(certs_, false));
    writeFile(work_.filePath(u"ver.txt"_s), "1.0.0.2\r\n");
    writeFile(work_.filePath(u"notfound.html"_s), "<h1>Soubor nenalezen</h1>");
    // Each rule is a status, a path and the file to send; the dash stands for an empty body.
    const QString rules[] = {u"200 /setupdorva.ver "_s + work_.filePath(u"ver.txt"_s),
                             u"404 /missing.ver "_s + work_.filePath(u"notfound.html"_s),
                             u"500 /broken.ver -"_s};
    trusted_.writeMap({rules[0], rules[1], rules[2]});
    // The same path works on the trusted server, so a failure here comes from the certificate and
    // not from a missing page.
    untrusted_.writeMap({rules[0]});
}

void TstDownload::anyStatusSavesTheBody_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("200") << u"/setupdorva.ver"_s << QByteArray("1.0.0.2\r\n");
    QTest::newRow("404 page") << u"/missing.ver"_s << QByteArray("<h1>Soubor nenalezen</h1>");
    QTest::newRow("500 empty") << u"/broken.ver"_s << QByteArray();
}

void TstDownload::anyStatusSavesTheBody() {
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    const QString target = work_.filePath(u"out.ver"_s);
    // A longer old file must be replaced, not overwritten in part.
    writeFile(target, QByteArray(4000, 'o'));
    QVERIFY(downloadToFile(trusted_.baseUrl() + path, target, certs_.caFile()));
    QCOMPARE(readAll(target), body);

    // The last request is the one just made, as earlier rows have used the same server.
    const QList<QJsonObject> requests = trusted_.requests();
    QVERIFY(!requests.isEmpty());
    const QJsonObject headers = requests.last().value(u"headers"_s).toObject();
    QCOMPARE(headers.value(u"user-agent"_s).toString(), u"Vantul"_s);
    QCOMPARE(headers.value(u"cache-control"_s).toString(), u"no-cache"_s);
}

void TstDownload::failureLeavesTheFileAlone_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("fileExists");
    QTest::newRow("untrusted certificate, file kept") << u"untrusted"_s << true;
    QTest::newRow("untrusted certificate, no file made") << u"untrusted"_s << false;
    QTest::newRow("nobody listening") << u"https://127.0.0.1:1/setupdorva.ver"_s << true;
    QTest::newRow("not a URL") << u"::"_s << true;
}

void TstDownload::failureLeavesTheFileAlone() {
    QFETCH(QString, url);
    QFETCH(bool, fileExists);
    // The word is a placeholder, replaced by the address of the running server.
    if (url == u"untrusted"_s)
        url = untrusted_.baseUrl() + u"/setupdorva.ver"_s;
    // A fresh folder for each row makes the file count at the end exact.
    QTemporaryDir dir;
    const QString target = dir.filePath(u"kept.ver"_s);
    if (fileExists)
        writeFile(target, "old contents");
    QVERIFY(!downloadToFile(url, target, certs_.caFile()));
    QCOMPARE(QFile::exists(target), fileExists);
    if (fileExists)
        QCOMPARE(readAll(target), QByteArray("old contents"));
    // No temporary file is left behind either.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), fileExists ? 1 : 0);
}

void TstDownload::extraCaFromTheEnvironment() {
    const QString target = work_.filePath(u"env.ver"_s);
    qunsetenv("DORVA_CA_FILE");
    // No CA file is passed here. This first call must fail, which shows that the later success is
    // owed to the variable alone and that it is read anew at each call.
    QVERIFY(!downloadToFile(trusted_.baseUrl() + u"/setupdorva.ver"_s, target));
    qputenv("DORVA_CA_FILE", certs_.caFile().toLocal8Bit());
    QVERIFY(downloadToFile(trusted_.baseUrl() + u"/setupdorva.ver"_s, target));
    qunsetenv("DORVA_CA_FILE");
    QCOMPARE(readAll(target), QByteArray("1.0.0.2\r\n"));
}

QTEST_GUILESS_MAIN(TstDownload)
#include "tst_download.moc"
