#include "HttpsTestServer.h"
#include "RecordingProcessRunner.h"
#include "ScriptedDialogs.h"
#include "common/Clock.h"
#include "common/Cp1250.h"
#include "common/Db.h"
#include "core/Session.h"
#include "core/VersionCheck.h"
#include "core/ui/wireSettings.h"

#include <QAction>
#include <QFile>
#include <QMainWindow>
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

bool openssl(const QStringList& args) {
    QProcess p;
    p.start(u"openssl"_s, args);
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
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
    void installerVerifiedOrDeleted_data();
    void installerVerifiedOrDeleted();
    void siteNotReached_data();
    void siteNotReached();
    void menuCommand_data();
    void menuCommand();
    void verifiedInstallerStartsOnThisSystem();
    void fromTheMainMenu_data();
    void fromTheMainMenu();

private:
    VersionCheck makeCheck(const QString& url = {}) const;
    // Serves the version file with this second line, the installer and the given signature.
    void publish(const QString& secondLine, const QByteArray& signature);
    QString program() const { return program_->path() + u'/'; }

    TestCertificates certs_;
    HttpsTestServer site_;
    QTemporaryDir keys_;
    QTemporaryDir served_;
    std::unique_ptr<QTemporaryDir> program_;
    QByteArray goodSignature_;
    QString publicKey_;
};

void TstVersionCheck::initTestCase() {
    clearProxyEnvironment();
    QVERIFY(certs_.make());
    QVERIFY(site_.start(certs_, true));
    const QString key = keys_.filePath(u"key.pem"_s);
    const QString pub = keys_.filePath(u"pub.pem"_s);
    const QString other = keys_.filePath(u"other.pem"_s);
    QVERIFY(openssl({u"genpkey"_s, u"-algorithm"_s, u"ed25519"_s, u"-out"_s, key}));
    QVERIFY(openssl({u"genpkey"_s, u"-algorithm"_s, u"ed25519"_s, u"-out"_s, other}));
    QVERIFY(openssl({u"pkey"_s, u"-in"_s, key, u"-pubout"_s, u"-out"_s, pub}));
    publicKey_ = oneLine(pub);

    // Signatures of the real installer by the right and by another key, and of other contents.
    const auto sign = [&](const QString& withKey, const QByteArray& data, const QString& name) {
        const QString in = keys_.filePath(name + u".bin"_s);
        const QString out = keys_.filePath(name + u".sig"_s);
        if (!writeFile(in, data))
            return false;
        return openssl(
            {u"pkeyutl"_s, u"-sign"_s, u"-rawin"_s, u"-inkey"_s, withKey, u"-in"_s, in, u"-out"_s, out});
    };
    QVERIFY(sign(key, installerBody, u"good"_s));
    QVERIFY(sign(other, installerBody, u"otherkey"_s));
    QVERIFY(sign(key, installerBody + "x", u"othercontent"_s));
    goodSignature_ = readAll(keys_.filePath(u"good.sig"_s));
    QCOMPARE(goodSignature_.size(), 64);
    QVERIFY(writeFile(served_.filePath(u"setupdorva.exe"_s), installerBody));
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

VersionCheck TstVersionCheck::makeCheck(const QString& url) const {
    return VersionCheck(program(), {url.isEmpty() ? site_.baseUrl() + u'/' : url, publicKey_},
                        certs_.caFile());
}

void TstVersionCheck::publish(const QString& secondLine, const QByteArray& signature) {
    QVERIFY(writeFile(served_.filePath(u"setupdorva.ver"_s), versionFile(secondLine)));
    QStringList rules{u"200 /aktualizace/setupdorva.ver "_s + served_.filePath(u"setupdorva.ver"_s),
                      u"200 /aktualizace/setupdorva.exe "_s + served_.filePath(u"setupdorva.exe"_s)};
    if (!signature.isNull()) {
        QVERIFY(writeFile(served_.filePath(u"setupdorva.exe.sig"_s), signature));
        rules << u"200 /aktualizace/setupdorva.exe.sig "_s + served_.filePath(u"setupdorva.exe.sig"_s);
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
    QCOMPARE(site_.requests().size(), 1);
    QCOMPARE(site_.requests().first().value(u"target"_s).toString(), u"/aktualizace/setupdorva.ver"_s);
    QVERIFY(!QFile::exists(program() + u"setupdorva.exe"_s));
    QStringList log;
    QVERIFY(readCp1250Lines(program() + u"verze.log"_s, &log));
    const QString installed = programExists ? stamp(installedAt) : u"0000-00-00 00:00:00"_s;
    QCOMPARE(log, (QStringList{u"Verze programu: "_s + installed, u"Verze internet: "_s + published}));
    QVERIFY(readAll(program() + u"verze.log"_s).contains("\r\n"));
}

void TstVersionCheck::installerVerifiedOrDeleted_data() {
    QTest::addColumn<QByteArray>("signature"); // null: the site has none (404)
    QTest::addColumn<QString>("key");          // "=": the right key, as PEM on one line
    QTest::addColumn<bool>("verified");

    QTest::newRow("good signature") << goodSignature_ << u"="_s << true;
    QTest::newRow("key as base64 only") << goodSignature_ << u"base64"_s << true;
    QTest::newRow("signed with another key") << readAll(keys_.filePath(u"otherkey.sig"_s)) << u"="_s << false;
    QTest::newRow("signature of other contents")
        << readAll(keys_.filePath(u"othercontent.sig"_s)) << u"="_s << false;
    QByteArray flipped = goodSignature_;
    flipped[10] = char(flipped[10] ^ 1);
    QTest::newRow("one bit changed") << flipped << u"="_s << false;
    QTest::newRow("signature cut short") << goodSignature_.left(63) << u"="_s << false;
    QTest::newRow("signature missing") << QByteArray() << u"="_s << false;
    QTest::newRow("no key configured") << goodSignature_ << QString() << false;
    QTest::newRow("key is no key") << goodSignature_
                                   << u"-----BEGIN PUBLIC KEY-----abc-----END PUBLIC KEY-----"_s << false;
}

void TstVersionCheck::installerVerifiedOrDeleted() {
    QFETCH(QByteArray, signature);
    QFETCH(QString, key);
    QFETCH(bool, verified);
    if (key == u"="_s)
        key = publicKey_;
    else if (key == u"base64"_s)
        key =
            QString(publicKey_).remove(u"-----BEGIN PUBLIC KEY-----"_s).remove(u"-----END PUBLIC KEY-----"_s);
    publish(u"dorva.exe"_s + stamp(installedAt.addSecs(1)) + u".000"_s,
            signature.isEmpty() ? QByteArray() : signature);
    // A stale installer from an earlier check must not survive a failed one either.
    QVERIFY(writeFile(program() + u"setupdorva.exe"_s, "stale"));
    VersionCheck check(program(), {site_.baseUrl(), key}, certs_.caFile());
    QCOMPARE(int(check.check(u"setupdorva"_s, u"dorva.exe"_s, true)),
             int(verified ? Outcome::NewVersion : Outcome::Unverified));
    const QString installer = program() + u"setupdorva.exe"_s;
    QCOMPARE(QFile::exists(installer), verified);
    if (verified) {
        QCOMPARE(readAll(installer), installerBody);
        QVERIFY(QFileInfo(installer).isExecutable());
    } else {
        QVERIFY(!QFile::exists(installer + u".sig"_s));
    }
    QStringList targets;
    for (const QJsonObject& r : site_.requests())
        targets << r.value(u"target"_s).toString();
    QCOMPARE(targets, (QStringList{u"/aktualizace/setupdorva.ver"_s, u"/aktualizace/setupdorva.exe"_s,
                                   u"/aktualizace/setupdorva.exe.sig"_s}));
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
    QTest::addColumn<QString>("secondLine");
    QTest::addColumn<bool>("isSigned");
    QTest::addColumn<bool>("canStart");
    QTest::addColumn<int>("boxKind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ends");

    const QString later = u"dorva.exe"_s + stamp(installedAt.addSecs(1)) + u".000"_s;
    const QString same = u"dorva.exe"_s + stamp(installedAt) + u".000"_s;
    const int info = int(ScriptedDialogs::Kind::ShowInfo);
    const int error = int(ScriptedDialogs::Kind::ShowError);
    QTest::newRow("new version") << later << true << true << info << VersionCheckTexts::update << true;
    QTest::newRow("no new version") << same << true << true << info << u"Není nová verze.  "_s << false;
    QTest::newRow("error page") << u"<h1>Not Found</h1>"_s << true << true << error << u"Chyba připojení. "_s
                                << false;
    QTest::newRow("unsigned installer")
        << later << false << true << error << VersionCheckTexts::unverified << false;
    QTest::newRow("installer does not start")
        << later << true << false << error << VersionCheckTexts::notStarted << false;
}

void TstVersionCheck::menuCommand() {
    QFETCH(QString, secondLine);
    QFETCH(bool, isSigned);
    QFETCH(bool, canStart);
    QFETCH(int, boxKind);
    QFETCH(QString, text);
    QFETCH(bool, ends);
    publish(secondLine, isSigned ? goodSignature_ : QByteArray());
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
    publish(u"dorva.exe"_s + stamp(installedAt.addSecs(1)) + u".000"_s, goodSignature_);
    VersionCheck check = makeCheck();
    ScriptedDialogs dialogs;
    QProcessRunner runner;
    QVERIFY(kontrolaVerze(check, dialogs, runner));
    const QString args = program() + u"installer-args.txt"_s;
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(args) && !readAll(args).isEmpty(), 10000);
    QCOMPARE(readAll(args), (u"/DIR="_s + program() + u'\n').toUtf8());
}

void TstVersionCheck::fromTheMainMenu_data() {
    QTest::addColumn<bool>("isSigned");
    QTest::newRow("verified: the program ends") << true;
    QTest::newRow("not verified: the program goes on") << false;
}

void TstVersionCheck::fromTheMainMenu() {
    QFETCH(bool, isSigned);
    publish(u"dorva.exe"_s + stamp(installedAt.addSecs(1)) + u".000"_s,
            isSigned ? goodSignature_ : QByteArray());
    // The site and the key come from dorva.ini, the test CA from the environment.
    QVERIFY(writeCp1250Lines(program() + u"dorva.ini"_s, {u"[Aktualizace]"_s, u"URL="_s + site_.baseUrl(),
                                                          u"PublicKey="_s + publicKey_}));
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

    QCOMPARE(runner.runs.size(), isSigned ? 1 : 0);
    QCOMPARE(main.isVisible(), !isSigned);
    QCOMPARE(dialogs.last().text, isSigned ? VersionCheckTexts::update : VersionCheckTexts::unverified);
}

QTEST_MAIN(TstVersionCheck)
#include "tst_versioncheck.moc"
