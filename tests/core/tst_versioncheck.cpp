#include "HttpsTestServer.h"
#include "RecordingProcessRunner.h"
#include "ScriptedDialogs.h"
#include "common/Clock.h"
#include "common/Cp1250.h"
#include "common/Db.h"
#include "common/DorvaIni.h"
#include "common/IniFile.h"
#include "core/Session.h"
#include "core/UpdateSignature.h"
#include "core/VersionCheck.h"
#include "core/ui/UpdateProgress.h"
#include "core/ui/wireSettings.h"
#include "support/AccessibleNames.h"

#include <QAction>
#include <QCryptographicHash>
#include <QFile>
#include <QMainWindow>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using Outcome = VersionCheck::Outcome;

namespace {

const QDateTime installedAt(QDate(2025, 3, 4), QTime(10, 20, 30));
// An installer that leaves its arguments beside itself.
const QByteArray installerBody =
    "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/installer-args.txt\"\n";

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

bool writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

bool run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}
bool openssl(const QStringList& args) {
    return run(u"openssl"_s, args);
}

// The PEM of a public key written on one line, as an ini value holds it.
QString oneLine(const QString& pemPath) {
    return QString::fromLatin1(readAll(pemPath)).remove(u'\n').remove(u'\r');
}

QByteArray versionFile(const QString& secondLine) {
    return "[Setup]\r\n" + secondLine.toLatin1() + "\r\nsetupdorva.exe 2025-03-04\r\n";
}

QString stamp(const QDateTime& t) {
    return t.toString(u"yyyy-MM-dd HH:mm:ss"_s);
}
QString offering(const QDateTime& t) {
    return u"dorva.exe"_s + stamp(t) + u".000"_s;
}

QByteArray sha256Hex(const QByteArray& data) {
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

QByteArray manifestOf(const QString& version, const QString& file, qint64 size, const QByteArray& sha) {
    return "version=" + version.toUtf8() + "\nfile=" + file.toUtf8() + "\nsize=" + QByteArray::number(size) +
           "\nsha256=" + sha + "\n";
}

// Records what the download told.
struct RecordingProgress : DownloadProgress {
    qint64 total = -1;
    QList<qint64> received;
    int finishedCalls = 0;
    qint64 stopAt = -1; // stop once this much has arrived; -1: never
    void started(qint64 t) override { total = t; }
    bool advanced(qint64 r, qint64) override {
        received << r;
        return stopAt < 0 || r < stopAt;
    }
    void finished() override { ++finishedCalls; }
};
} // namespace

class TstVersionCheck : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void publishedTime_data();
    void publishedTime();
    void outcomeOfTheTimes_data();
    void outcomeOfTheTimes();
    void manifestText_data();
    void manifestText();
    void releaseSignedByTheScriptIsInstalled();
    void olderSignedReleaseOfferedAsNewerIsRefused();
    void installerVerifiedOrDeleted_data();
    void installerVerifiedOrDeleted();
    void installerOverTheLimitIsNotFetched();
    void downloadShowsProgressAndCanBeStopped_data();
    void downloadShowsProgressAndCanBeStopped();
    void progressWindow();
    void plainHttpSiteIsRefused_data();
    void plainHttpSiteIsRefused();
    void settingsOfTheSite_data();
    void settingsOfTheSite();
    void siteNotReached_data();
    void siteNotReached();
    void menuCommand_data();
    void menuCommand();
    void verifiedInstallerStartsOnThisSystem();
    void fromTheMainMenu_data();
    void fromTheMainMenu();

private:
    VersionCheck makeCheck(qint64 maxBytes = DorvaIni::kDefaultInstallerMiB * DorvaIni::kMiB) const;
    // A release of `installer` signed by `key` (empty: the right one) whose manifest has this
    // text; null manifest: the correct manifest for `version`.
    QByteArray sign(const QByteArray& data, const QString& key = {}) const;
    QByteArray goodManifest(const QDateTime& version, const QByteArray& installer = installerBody) const {
        return manifestOf(stamp(version), u"setupdorva.exe"_s, installer.size(), sha256Hex(installer));
    }
    // Serves the version file with this second line, the manifest with its signature (a null
    // signature: none on the site) and the installer.
    void publish(const QString& secondLine, const QByteArray& manifest, const QByteArray& signature,
                 const QByteArray& installer = installerBody);
    // The correct, signed release of the version one second after the installed one.
    void publishNewer() {
        const QByteArray manifest = goodManifest(installedAt.addSecs(1));
        publish(offering(installedAt.addSecs(1)), manifest, sign(manifest));
    }
    QStringList requested() const {
        QStringList targets;
        for (const QJsonObject& r : site_.requests())
            targets << r.value(u"target"_s).toString();
        return targets;
    }
    // Nothing of a refused release is left in the program folder.
    void nothingLeft() const {
        for (const char* name :
             {"setupdorva.exe", "setupdorva.exe.part", "setupdorva.manifest", "setupdorva.manifest.sig"})
            QVERIFY2(!QFile::exists(program() + QLatin1String(name)), name);
        QCOMPARE(QDir(program()).entryList({u"setupdorva.exe*"_s}, QDir::Files | QDir::Hidden),
                 QStringList());
    }
    QString program() const { return program_->path() + u'/'; }

    TestCertificates certs_;
    HttpsTestServer site_;
    HttpsTestServer plain_;
    QTemporaryDir keys_;
    QTemporaryDir served_;
    std::unique_ptr<QTemporaryDir> program_;
    QString key_;
    QString otherKey_;
    QString publicKey_;
    const QStringList fullFetch_{u"/aktualizace/setupdorva.ver"_s, u"/aktualizace/setupdorva.manifest"_s,
                                 u"/aktualizace/setupdorva.manifest.sig"_s, u"/aktualizace/setupdorva.exe"_s};
};

void TstVersionCheck::initTestCase() {
    clearProxyEnvironment();
    QVERIFY(certs_.make());
    QVERIFY(site_.start(certs_, true));
    QVERIFY(plain_.start(certs_, true, true));
    key_ = keys_.filePath(u"key.pem"_s);
    otherKey_ = keys_.filePath(u"other.pem"_s);
    const QString pub = keys_.filePath(u"pub.pem"_s);
    QVERIFY(openssl({u"genpkey"_s, u"-algorithm"_s, u"ed25519"_s, u"-out"_s, key_}));
    QVERIFY(openssl({u"genpkey"_s, u"-algorithm"_s, u"ed25519"_s, u"-out"_s, otherKey_}));
    QVERIFY(openssl({u"pkey"_s, u"-in"_s, key_, u"-pubout"_s, u"-out"_s, pub}));
    publicKey_ = oneLine(pub);
    QVERIFY(
        writeFile(served_.filePath(u"notfound.html"_s), "<html>\r\n<h1>404 Not Found</h1>\r\n</html>\r\n"));
}

void TstVersionCheck::init() {
    program_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + u"/dorva program XXXXXX"_s);
    QVERIFY(program_->isValid());
    QVERIFY(writeFile(program() + u"dorva.exe"_s, "program"));
    QFile exe(program() + u"dorva.exe"_s);
    QVERIFY(exe.open(QIODevice::ReadWrite));
    QVERIFY(exe.setFileTime(installedAt, QFileDevice::FileModificationTime));
}

VersionCheck TstVersionCheck::makeCheck(qint64 maxBytes) const {
    return VersionCheck(program(), {site_.baseUrl() + u'/', publicKey_, maxBytes}, certs_.caFile());
}

QByteArray TstVersionCheck::sign(const QByteArray& data, const QString& key) const {
    static int n = 0;
    const QString in = keys_.filePath(u"data%1.bin"_s.arg(++n));
    const QString out = in + u".sig"_s;
    if (!writeFile(in, data) || !openssl({u"pkeyutl"_s, u"-sign"_s, u"-rawin"_s, u"-inkey"_s,
                                          key.isEmpty() ? key_ : key, u"-in"_s, in, u"-out"_s, out}))
        return {};
    return readAll(out);
}

void TstVersionCheck::publish(const QString& secondLine, const QByteArray& manifest,
                              const QByteArray& signature, const QByteArray& installer) {
    QVERIFY(writeFile(served_.filePath(u"setupdorva.ver"_s), versionFile(secondLine)));
    QVERIFY(writeFile(served_.filePath(u"setupdorva.manifest"_s), manifest));
    QVERIFY(writeFile(served_.filePath(u"setupdorva.exe"_s), installer));
    QStringList rules{u"200 /aktualizace/setupdorva.ver "_s + served_.filePath(u"setupdorva.ver"_s),
                      u"200 /aktualizace/setupdorva.manifest "_s + served_.filePath(u"setupdorva.manifest"_s),
                      u"200 /aktualizace/setupdorva.exe "_s + served_.filePath(u"setupdorva.exe"_s)};
    if (!signature.isNull()) {
        QVERIFY(writeFile(served_.filePath(u"setupdorva.manifest.sig"_s), signature));
        rules << u"200 /aktualizace/setupdorva.manifest.sig "_s +
                     served_.filePath(u"setupdorva.manifest.sig"_s);
    }
    site_.writeMap(rules);
}

void TstVersionCheck::publishedTime_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("time");
    QTest::newRow("as published") << u"dorva.exe2025-03-04 10:20:30.000"_s << u"2025-03-04 10:20:30"_s;
    QTest::newRow("name in other case, blanks")
        << u"  DORVA.EXE 2025-03-04 10:20:30 .000 x"_s << u"2025-03-04 10:20:30"_s;
    QTest::newRow("without .000") << u"dorva.exe2025-03-04 10:20:30"_s << QString();
    QTest::newRow("other program") << u"fosk.exe2025-03-04 10:20:30.000"_s << QString();
    QTest::newRow("error page line") << u"<h1>404 Not Found</h1>"_s << QString();
}

void TstVersionCheck::publishedTime() {
    QFETCH(QString, line);
    QFETCH(QString, time);
    QCOMPARE(VersionCheck::publishedTime(line, u"dorva.exe"_s), time);
}

void TstVersionCheck::outcomeOfTheTimes_data() {
    QTest::addColumn<QByteArray>("versionFile"); // empty: the site answers 404 with an error page
    QTest::addColumn<bool>("programExists");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("published");

    const QString later = stamp(installedAt.addSecs(1));
    const QString same = stamp(installedAt);
    const QString earlier = stamp(installedAt.addSecs(-1));
    QTest::newRow("equal") << versionFile(u"dorva.exe"_s + same + u".000"_s) << true
                           << int(Outcome::NoNewVersion) << same;
    QTest::newRow("one second later")
        << versionFile(u"dorva.exe"_s + later + u".000"_s) << true << int(Outcome::NewVersion) << later;
    QTest::newRow("earlier") << versionFile(u"dorva.exe"_s + earlier + u".000"_s) << true
                             << int(Outcome::NoNewVersion) << earlier;
    QTest::newRow("program file missing")
        << versionFile(u"dorva.exe"_s + same + u".000"_s) << false << int(Outcome::NewVersion) << same;
    QTest::newRow("one line only") << QByteArray("dorva.exe" + later.toLatin1() + ".000\r\n") << true
                                   << int(Outcome::Failed) << QString();
    QTest::newRow("empty file") << QByteArray("") << true << int(Outcome::Failed) << QString();
    QTest::newRow("error page") << QByteArray() << true << int(Outcome::Failed) << QString();
}

void TstVersionCheck::outcomeOfTheTimes() {
    QFETCH(QByteArray, versionFile);
    QFETCH(bool, programExists);
    QFETCH(int, outcome);
    QFETCH(QString, published);
    if (!programExists)
        QVERIFY(QFile::remove(program() + u"dorva.exe"_s));
    if (versionFile.isNull()) {
        site_.writeMap({u"404 /aktualizace/setupdorva.ver "_s + served_.filePath(u"notfound.html"_s)});
    } else {
        QVERIFY(writeFile(served_.filePath(u"setupdorva.ver"_s), versionFile));
        site_.writeMap({u"200 /aktualizace/setupdorva.ver "_s + served_.filePath(u"setupdorva.ver"_s)});
    }
    VersionCheck check = makeCheck();
    // Without the fetch flag only the version file is fetched.
    QCOMPARE(int(check.check(u"setupdorva"_s, u"dorva.exe"_s, false)), outcome);
    QCOMPARE(requested(), QStringList{u"/aktualizace/setupdorva.ver"_s});
    QVERIFY(!QFile::exists(program() + u"setupdorva.exe"_s));
    QStringList log;
    QVERIFY(readCp1250Lines(program() + u"verze.log"_s, &log));
    const QString installed = programExists ? stamp(installedAt) : u"0000-00-00 00:00:00"_s;
    QCOMPARE(log, (QStringList{u"Verze programu: "_s + installed, u"Verze internet: "_s + published}));
    QVERIFY(readAll(program() + u"verze.log"_s).contains("\r\n"));
}

// The manifest's text: the four keys each once, later keys ignored, malformed values refused.
void TstVersionCheck::manifestText_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("valid");
    const QByteArray sha(64, 'a');
    const QByteArray good = manifestOf(u"2025-03-04 10:20:31"_s, u"setupdorva.exe"_s, 12, sha);
    QTest::newRow("as the release script writes it") << good << true;
    QTest::newRow("CR LF, blank line, a key of a later release")
        << QByteArray(good).replace("\n", "\r\n") + "\r\nchannel=beta\r\n"
        << true;
    QTest::newRow("size missing") << QByteArray(good).replace("size=12\n", "") << false;
    QTest::newRow("version twice") << good + "version=2099-01-01 00:00:00\n" << false;
    QTest::newRow("size not a number") << QByteArray(good).replace("size=12", "size=12a") << false;
    QTest::newRow("size zero") << QByteArray(good).replace("size=12", "size=0") << false;
    QTest::newRow("size negative") << QByteArray(good).replace("size=12", "size=-12") << false;
    QTest::newRow("digest too short") << QByteArray(good).replace(sha, sha.left(63)) << false;
    QTest::newRow("digest not hex") << QByteArray(good).replace(sha, QByteArray(64, 'g')) << false;
    QTest::newRow("line without key") << good + "=x\n" << false;
    QTest::newRow("too long") << good + "x=" + QByteArray(5000, 'x') + "\n" << false;
}

void TstVersionCheck::manifestText() {
    QFETCH(QByteArray, text);
    QFETCH(bool, valid);
    const Result<UpdateSignature::Manifest> m = UpdateSignature::parseManifest(text);
    QCOMPARE(bool(m), valid);
    if (valid) {
        QCOMPARE(m->version, u"2025-03-04 10:20:31"_s);
        QCOMPARE(m->file, u"setupdorva.exe"_s);
        QCOMPARE(m->size, qint64(12));
        QCOMPARE(m->sha256, QByteArray(32, char(0xaa)));
    } else {
        QVERIFY(m.error().startsWith(u"Popis aktualizace je chybný"_s));
    }
}

// The project's release script writes the site's files; the program installs what it signed.
void TstVersionCheck::releaseSignedByTheScriptIsInstalled() {
    QTemporaryDir build;
    const QString installer = build.filePath(u"setupdorva.exe"_s);
    const QString programFile = build.filePath(u"dorva.exe"_s);
    QVERIFY(writeFile(installer, installerBody));
    QVERIFY(writeFile(programFile, "new program"));
    QFile f(programFile);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(installedAt.addSecs(1), QFileDevice::FileModificationTime));
    f.close();
    const QString site = served_.filePath(u"release"_s);
    QVERIFY(run(QStringLiteral(DORVA_SOURCE_DIR "/scripts/sign-release.sh"),
                {key_, installer, programFile, site}));
    QStringList rules;
    for (const QString& name :
         {u"setupdorva.ver"_s, u"setupdorva.manifest"_s, u"setupdorva.manifest.sig"_s, u"setupdorva.exe"_s})
        rules << u"200 /aktualizace/"_s + name + u' ' + site + u'/' + name;
    site_.writeMap(rules);

    VersionCheck check = makeCheck();
    QCOMPARE(check.check(u"setupdorva"_s, u"dorva.exe"_s, true), Outcome::NewVersion);
    QCOMPARE(readAll(program() + u"setupdorva.exe"_s), installerBody);
    QVERIFY(QFileInfo(program() + u"setupdorva.exe"_s).isExecutable());
    QVERIFY(!QFile::exists(program() + u"setupdorva.exe.part"_s));
    // The small signed files first: nothing large is fetched for a release that is refused.
    QCOMPARE(requested(), fullFetch_);
}

// A genuine release of an older version, its version file rewritten to offer it as the newest:
// refused before its installer is fetched.
void TstVersionCheck::olderSignedReleaseOfferedAsNewerIsRefused() {
    const QByteArray manifest = goodManifest(installedAt.addDays(-30));
    publish(offering(installedAt.addSecs(1)), manifest, sign(manifest));
    VersionCheck check = makeCheck();
    QCOMPARE(check.check(u"setupdorva"_s, u"dorva.exe"_s, true), Outcome::Rollback);
    QCOMPARE(requested(), fullFetch_.mid(0, 3));
    nothingLeft();
}

void TstVersionCheck::installerVerifiedOrDeleted_data() {
    QTest::addColumn<QByteArray>("manifest");
    QTest::addColumn<QString>("signedBy");     // "good", "other", "flipped", "short", "none", "unsigned edit"
    QTest::addColumn<QString>("key");          // "=": the right key, as PEM on one line
    QTest::addColumn<QByteArray>("installer"); // as served
    QTest::addColumn<int>("outcome");
    QTest::addColumn<bool>("installerFetched");

    const QDateTime newer = installedAt.addSecs(1);
    const QByteArray good = goodManifest(newer);
    const int ok = int(Outcome::NewVersion);
    const int unverified = int(Outcome::Unverified);
    QTest::newRow("good signature") << good << u"good"_s << u"="_s << installerBody << ok << true;
    QTest::newRow("key as base64 only") << good << u"good"_s << u"base64"_s << installerBody << ok << true;
    QTest::newRow("signed with another key")
        << good << u"other"_s << u"="_s << installerBody << unverified << false;
    QTest::newRow("one bit of the signature changed")
        << good << u"flipped"_s << u"="_s << installerBody << unverified << false;
    QTest::newRow("signature cut short")
        << good << u"short"_s << u"="_s << installerBody << unverified << false;
    QTest::newRow("signature missing") << good << u"none"_s << u"="_s << installerBody << unverified << false;
    QTest::newRow("no key configured")
        << good << u"good"_s << QString() << installerBody << unverified << false;
    QTest::newRow("key is no key") << good << u"good"_s
                                   << u"-----BEGIN PUBLIC KEY-----abc-----END PUBLIC KEY-----"_s
                                   << installerBody << unverified << false;
    QTest::newRow("manifest changed after signing")
        << good << u"unsigned edit"_s << u"="_s << installerBody << unverified << false;
    QTest::newRow("signed version newer than the offered one")
        << goodManifest(newer.addSecs(1)) << u"good"_s << u"="_s << installerBody << int(Outcome::Rollback)
        << false;
    QTest::newRow("manifest of another file")
        << manifestOf(stamp(newer), u"setupfosk.exe"_s, installerBody.size(), sha256Hex(installerBody))
        << u"good"_s << u"="_s << installerBody << unverified << false;
    QTest::newRow("manifest without digest")
        << manifestOf(stamp(newer), u"setupdorva.exe"_s, installerBody.size(), {}) << u"good"_s << u"="_s
        << installerBody << unverified << false;
    QByteArray changed = installerBody;
    changed[3] = 'X';
    QTest::newRow("installer of the signed size, another digest")
        << good << u"good"_s << u"="_s << changed << unverified << true;
    QTest::newRow("installer one byte shorter than signed")
        << good << u"good"_s << u"="_s << installerBody.chopped(1) << unverified << true;
    QTest::newRow("installer longer than signed")
        << good << u"good"_s << u"="_s << installerBody + "echo more\n"
        << unverified << true;
}

void TstVersionCheck::installerVerifiedOrDeleted() {
    QFETCH(QByteArray, manifest);
    QFETCH(QString, signedBy);
    QFETCH(QString, key);
    QFETCH(QByteArray, installer);
    QFETCH(int, outcome);
    QFETCH(bool, installerFetched);
    if (key == u"="_s)
        key = publicKey_;
    else if (key == u"base64"_s)
        key =
            QString(publicKey_).remove(u"-----BEGIN PUBLIC KEY-----"_s).remove(u"-----END PUBLIC KEY-----"_s);
    QByteArray signature = sign(manifest, signedBy == u"other"_s ? otherKey_ : QString());
    QCOMPARE(signature.size(), 64);
    if (signedBy == u"flipped"_s)
        signature[10] = char(signature[10] ^ 1);
    else if (signedBy == u"short"_s)
        signature.chop(1);
    else if (signedBy == u"none"_s)
        signature = QByteArray();
    else if (signedBy == u"unsigned edit"_s)
        manifest.replace("size=", "size=1");
    publish(offering(installedAt.addSecs(1)), manifest, signature, installer);
    // A stale installer from an earlier check must not survive a failed one either.
    QVERIFY(writeFile(program() + u"setupdorva.exe"_s, "stale"));
    VersionCheck check(program(), {site_.baseUrl(), key}, certs_.caFile());
    QCOMPARE(int(check.check(u"setupdorva"_s, u"dorva.exe"_s, true)), outcome);
    if (outcome == int(Outcome::NewVersion)) {
        QCOMPARE(readAll(program() + u"setupdorva.exe"_s), installerBody);
        QVERIFY(QFileInfo(program() + u"setupdorva.exe"_s).isExecutable());
        QVERIFY(!QFile::exists(program() + u"setupdorva.exe.part"_s));
    } else {
        nothingLeft();
    }
    QCOMPARE(requested(), installerFetched ? fullFetch_ : fullFetch_.mid(0, 3));
}

// An installer larger than the limit is refused from its signed size before it is fetched; one at
// the limit is fetched whole.
void TstVersionCheck::installerOverTheLimitIsNotFetched() {
    const QByteArray big(DorvaIni::kMiB + 1, 'i');
    const QByteArray manifest = goodManifest(installedAt.addSecs(1), big);
    publish(offering(installedAt.addSecs(1)), manifest, sign(manifest), big);
    VersionCheck limited = makeCheck(DorvaIni::kMiB);
    QCOMPARE(limited.check(u"setupdorva"_s, u"dorva.exe"_s, true), Outcome::TooLarge);
    QCOMPARE(requested(), fullFetch_.mid(0, 3));
    nothingLeft();
    QCOMPARE(outcomeText(Outcome::TooLarge, limited), VersionCheckTexts::tooLarge.arg(1));

    site_.writeMap({}); // forgets the requests
    publish(offering(installedAt.addSecs(1)), manifest, sign(manifest), big);
    VersionCheck enough = makeCheck(DorvaIni::kMiB + 1);
    QCOMPARE(enough.check(u"setupdorva"_s, u"dorva.exe"_s, true), Outcome::NewVersion);
    QCOMPARE(QFileInfo(program() + u"setupdorva.exe"_s).size(), big.size());
}

void TstVersionCheck::downloadShowsProgressAndCanBeStopped_data() {
    QTest::addColumn<bool>("stop");
    QTest::newRow("to the end") << false;
    QTest::newRow("stopped by the user") << true;
}

void TstVersionCheck::downloadShowsProgressAndCanBeStopped() {
    QFETCH(bool, stop);
    QByteArray big;
    for (int i = 0; i < 3 * 1024 * 1024; ++i)
        big += char(i * 31 / 7);
    const QByteArray manifest = goodManifest(installedAt.addSecs(1), big);
    publish(offering(installedAt.addSecs(1)), manifest, sign(manifest), big);
    RecordingProgress progress;
    if (stop)
        progress.stopAt = big.size() / 3;
    VersionCheck check = makeCheck();
    QCOMPARE(check.check(u"setupdorva"_s, u"dorva.exe"_s, true, &progress),
             stop ? Outcome::Stopped : Outcome::NewVersion);
    QCOMPARE(progress.total, qint64(big.size()));
    QCOMPARE(progress.finishedCalls, 1);
    QVERIFY(std::is_sorted(progress.received.begin(), progress.received.end()));
    if (stop) {
        QVERIFY(progress.received.last() < big.size());
        nothingLeft();
    } else {
        QCOMPARE(progress.received.last(), qint64(big.size()));
        QVERIFY(std::any_of(progress.received.begin(), progress.received.end(),
                            [&](qint64 n) { return n > 0 && n < big.size(); }));
        QCOMPARE(readAll(program() + u"setupdorva.exe"_s), big);
    }
}

// The progress window: named controls, the bar in step with the download, "Přerušit" stops it.
void TstVersionCheck::progressWindow() {
    QMainWindow main;
    main.show();
    UpdateProgress progress(&main);
    QVERIFY(!progress.dialog());
    progress.started(10 * 1024 * 1024);
    QProgressDialog* dialog = progress.dialog();
    QVERIFY(dialog && dialog->isVisible());
    QVERIFY_CONTROLS_NAMED(dialog);
    QCOMPARE(dialog->findChild<QProgressBar*>()->accessibleName(), u"Průběh stahování"_s);
    QVERIFY(dialog->labelText().contains(u"10,0 MiB"_s));
    QVERIFY(progress.advanced(5 * 1024 * 1024, 10 * 1024 * 1024));
    QCOMPARE(dialog->value(), 5 * 1024);
    QPushButton* cancel = dialog->findChild<QPushButton*>();
    QCOMPARE(cancel->text(), u"Přerušit"_s);
    cancel->click();
    QVERIFY(!progress.advanced(6 * 1024 * 1024, 10 * 1024 * 1024));
    progress.finished();
    QVERIFY(!progress.dialog());
}

// A site given as plain http:// (any case) is not asked: nothing is fetched, the user is told.
void TstVersionCheck::plainHttpSiteIsRefused_data() {
    QTest::addColumn<QString>("scheme");
    QTest::newRow("http") << u"http"_s;
    QTest::newRow("HTTP") << u"HTTP"_s;
    QTest::newRow("Http") << u"Http"_s;
}

void TstVersionCheck::plainHttpSiteIsRefused() {
    QFETCH(QString, scheme);
    QVERIFY(writeFile(served_.filePath(u"setupdorva.ver"_s), versionFile(offering(installedAt.addSecs(1)))));
    plain_.writeMap({u"200 /aktualizace/setupdorva.ver "_s + served_.filePath(u"setupdorva.ver"_s)});
    const QString url = scheme + plain_.baseUrl().mid(4);
    VersionCheck check(program(), {url, publicKey_}, certs_.caFile());
    ScriptedDialogs dialogs;
    RecordingProcessRunner runner;
    QVERIFY(!kontrolaVerze(check, dialogs, runner));
    QCOMPARE(plain_.requests().size(), 0);
    QCOMPARE(dialogs.last().text,
             u"Adresa serveru aktualizací musí začínat https:// (dorva.ini, oddíl Aktualizace, klíč URL)."_s);
    QVERIFY(runner.runs.isEmpty());
    QVERIFY(!QFile::exists(program() + u"verze.log"_s));
}

// dorva.ini [Aktualizace] as read: the address https:// only, the limit a whole number of MiB.
void TstVersionCheck::settingsOfTheSite_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("maxMiB");
    QTest::addColumn<qint64>("limit"); // -1: refused
    QTest::addColumn<QString>("error");
    const qint64 mib = DorvaIni::kMiB;
    const QString https = u"dorva.ini, oddíl Aktualizace, klíč URL"_s;
    const QString limitKey = u"klíč MaxMiB"_s;
    QTest::newRow("https, default limit")
        << u"https://aktualizace.example"_s << QString() << 512 * mib << QString();
    QTest::newRow("HTTPS in capitals") << u"HTTPS://aktualizace.example"_s << u"1"_s << mib << QString();
    QTest::newRow("not configured") << QString() << u"2048"_s << 2048 * mib << QString();
    QTest::newRow("http") << u"http://aktualizace.example"_s << QString() << qint64(-1) << https;
    QTest::newRow("HTTP in capitals") << u" HTTP://aktualizace.example"_s << QString() << qint64(-1) << https;
    QTest::newRow("no scheme") << u"aktualizace.example"_s << QString() << qint64(-1) << https;
    QTest::newRow("ftp") << u"ftp://aktualizace.example"_s << QString() << qint64(-1) << https;
    QTest::newRow("limit zero") << u"https://a.example"_s << u"0"_s << qint64(-1) << limitKey;
    QTest::newRow("limit not a number") << u"https://a.example"_s << u"512 MB"_s << qint64(-1) << limitKey;
    QTest::newRow("limit too large") << u"https://a.example"_s << u"65537"_s << qint64(-1) << limitKey;
}

void TstVersionCheck::settingsOfTheSite() {
    QFETCH(QString, url);
    QFETCH(QString, maxMiB);
    QFETCH(qint64, limit);
    QFETCH(QString, error);
    QStringList lines{u"[Aktualizace]"_s, u"URL="_s + url, u"PublicKey="_s + publicKey_};
    if (!maxMiB.isEmpty())
        lines << u"MaxMiB="_s + maxMiB;
    QVERIFY(writeCp1250Lines(program() + u"dorva.ini"_s, lines));
    const Result<DorvaIni::UpdateSite> site = DorvaIni::updateSite(IniFile(program() + u"dorva.ini"_s));
    QCOMPARE(bool(site), limit >= 0);
    if (site) {
        QCOMPARE(site->url, url.trimmed());
        QCOMPARE(site->publicKey, publicKey_);
        QCOMPARE(site->maxInstallerBytes, limit);
    } else {
        QVERIFY2(site.error().contains(error), qPrintable(site.error()));
    }
}

void TstVersionCheck::siteNotReached_data() {
    QTest::addColumn<QString>("url");
    QTest::newRow("nobody listening") << u"https://127.0.0.1:1"_s;
    QTest::newRow("no site configured") << u" "_s;
}

void TstVersionCheck::siteNotReached() {
    QFETCH(QString, url);
    QVERIFY(writeFile(program() + u"setupdorva.ver"_s, versionFile(u"dorva.exe2099-01-01 00:00:00.000"_s)));
    VersionCheck check(program(), {url, publicKey_}, certs_.caFile());
    QCOMPARE(check.check(u"setupdorva"_s, u"dorva.exe"_s, true), Outcome::Failed);
    // The old copy is gone, so nothing stale is read; no log without the version file.
    QVERIFY(!QFile::exists(program() + u"setupdorva.ver"_s));
    QVERIFY(!QFile::exists(program() + u"verze.log"_s));
}

void TstVersionCheck::menuCommand_data() {
    QTest::addColumn<QDateTime>("offered");
    QTest::addColumn<QDateTime>("signedVersion");
    QTest::addColumn<bool>("isSigned");
    QTest::addColumn<bool>("canStart");
    QTest::addColumn<int>("boxKind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ends");

    const QDateTime later = installedAt.addSecs(1);
    const int info = int(ScriptedDialogs::Kind::ShowInfo);
    const int error = int(ScriptedDialogs::Kind::ShowError);
    QTest::newRow("new version") << later << later << true << true << info << VersionCheckTexts::update
                                 << true;
    QTest::newRow("no new version") << installedAt << installedAt << true << true << info
                                    << u"Není nová verze.  "_s << false;
    QTest::newRow("error page") << QDateTime() << later << true << true << error << u"Chyba připojení. "_s
                                << false;
    QTest::newRow("unsigned release")
        << later << later << false << true << error << VersionCheckTexts::unverified << false;
    QTest::newRow("older release offered as newer")
        << later << installedAt.addDays(-1) << true << true << error << VersionCheckTexts::rollback << false;
    QTest::newRow("installer does not start")
        << later << later << true << false << error << VersionCheckTexts::notStarted << false;
}

void TstVersionCheck::menuCommand() {
    QFETCH(QDateTime, offered);
    QFETCH(QDateTime, signedVersion);
    QFETCH(bool, isSigned);
    QFETCH(bool, canStart);
    QFETCH(int, boxKind);
    QFETCH(QString, text);
    QFETCH(bool, ends);
    const QByteArray manifest = goodManifest(signedVersion);
    publish(offered.isValid() ? offering(offered) : u"<h1>Not Found</h1>"_s, manifest,
            isSigned ? sign(manifest) : QByteArray());
    VersionCheck check = makeCheck();
    ScriptedDialogs dialogs;
    RecordingProcessRunner runner;
    runner.canStart = canStart;
    QCOMPARE(kontrolaVerze(check, dialogs, runner), ends);

    QCOMPARE(int(dialogs.last().kind), boxKind);
    QCOMPARE(dialogs.last().text, text);
    QCOMPARE(dialogs.last().caption, u"Objednávky spedice"_s);
    // Started only after the user was told; then the program ends unless the start failed.
    QCOMPARE(runner.runs.size(), (ends || !canStart) ? 1 : 0);
    if (!runner.runs.isEmpty()) {
        QCOMPARE(dialogs.calls().first().text, VersionCheckTexts::update);
        const RecordingProcessRunner::Run& run = runner.runs.first();
        // The program folder holds a blank: it stays one argument, with its trailing separator.
        QCOMPARE(run.program, program() + u"setupdorva.exe"_s);
        QCOMPARE(run.arguments, QStringList{u"/DIR="_s + program()});
        QVERIFY(!run.wait);
        QVERIFY(!run.hidden);
    }
}

void TstVersionCheck::verifiedInstallerStartsOnThisSystem() {
    publishNewer();
    VersionCheck check = makeCheck();
    ScriptedDialogs dialogs;
    QProcessRunner runner;
    QVERIFY(kontrolaVerze(check, dialogs, runner));
    const QString args = program() + u"installer-args.txt"_s;
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(args) && !readAll(args).isEmpty(), 10000);
    QCOMPARE(readAll(args), (u"/DIR="_s + program() + u'\n').toUtf8());
}

void TstVersionCheck::fromTheMainMenu_data() {
    QTest::addColumn<QString>("site"); // "https" or "http": the scheme of the URL in dorva.ini
    QTest::addColumn<bool>("isSigned");
    QTest::addColumn<QString>("text");
    QTest::newRow("verified: the program ends") << u"https"_s << true << VersionCheckTexts::update;
    QTest::newRow("not verified: the program goes on")
        << u"https"_s << false << VersionCheckTexts::unverified;
    QTest::newRow("http site: refused as read")
        << u"http"_s << true
        << u"Adresa serveru aktualizací musí začínat https:// (dorva.ini, oddíl Aktualizace, klíč URL)."_s;
}

void TstVersionCheck::fromTheMainMenu() {
    QFETCH(QString, site);
    QFETCH(bool, isSigned);
    QFETCH(QString, text);
    const QByteArray manifest = goodManifest(installedAt.addSecs(1));
    publish(offering(installedAt.addSecs(1)), manifest, isSigned ? sign(manifest) : QByteArray());
    plain_.writeMap({u"200 * "_s + served_.filePath(u"setupdorva.ver"_s)});
    // The site and the key come from dorva.ini, the test CA from the environment.
    const QString url = site == u"https"_s ? site_.baseUrl() : plain_.baseUrl();
    QVERIFY(writeCp1250Lines(program() + u"dorva.ini"_s,
                             {u"[Aktualizace]"_s, u"URL="_s + url, u"PublicKey="_s + publicKey_}));
    qputenv("DORVA_CA_FILE", certs_.caFile().toLocal8Bit());
    QMainWindow main;
    auto* action = new QAction(u"Kontrola nové verze"_s, &main);
    action->setObjectName(u"KontrolaVerze"_s);
    main.show();
    Db db{QSqlDatabase()};
    FixedClock clock(QDate(2025, 1, 2));
    ScriptedDialogs dialogs;
    RecordingProcessRunner runner;
    Session session{db, u"DU"_s, dialogs, runner, clock, program()};
    wireSettings(main, session);
    action->trigger();
    qunsetenv("DORVA_CA_FILE");

    const bool ends = text == VersionCheckTexts::update;
    QCOMPARE(runner.runs.size(), ends ? 1 : 0);
    QCOMPARE(main.isVisible(), !ends);
    QCOMPARE(dialogs.calls().size(), 1);
    QCOMPARE(dialogs.last().text, text);
    QCOMPARE(plain_.requests().size(), 0);
    // The progress window is gone once the download is over.
    QVERIFY(!main.findChild<QProgressDialog*>());
}

QTEST_MAIN(TstVersionCheck)
#include "tst_versioncheck.moc"
