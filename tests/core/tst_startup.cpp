// The main program as a process: the single-instance refusal and the check of the workstation
// code, each run from a program folder of its own.
#include "TestDb.h"
#include "core/services/ProcessRunner.h"
#include "core/ui/jednainstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QWidget>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using Env = QList<QPair<QString, QString>>;
Q_DECLARE_METATYPE(Env)

class TstStartup : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db;

    // A program folder with a copy of dorva and the given dorva.ini lines. The copy's file name is
    // this test run's own, so that no other run of the program on this machine counts as an
    // instance of it.
    QString makeFolder(QTemporaryDir& dir, const QString& cisloPC) {
        const QString exe = dir.filePath(QStringLiteral("dorva_%1").arg(QCoreApplication::applicationPid()));
        QFile::copy(QStringLiteral(DORVA_BIN_DIR "/dorva"), exe);
        QFile::setPermissions(exe, QFile::permissions(exe) | QFileDevice::ExeOwner);
        db->writeIni(dir.filePath("dorva.ini"), cisloPC);
        return exe;
    }
    // Every program of this run on a session bus address of its own, so that a dorva of another
    // test run or of a working desktop never counts as the running instance.
    static QString ownBus(const char* suffix = "") {
        return QStringLiteral("unix:path=/tmp/dorva-test-bus-%1%2")
            .arg(QCoreApplication::applicationPid())
            .arg(QString::fromLatin1(suffix));
    }
    void start(QProcess& p, const QString& exe, const QString& dialogsLog, const Env& extra = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("DORVA_DIALOGS_TO", dialogsLog);
        env.insert("DBUS_SESSION_BUS_ADDRESS", ownBus());
        for (const auto& [name, value] : extra)
            env.insert(name, value);
        p.setProcessEnvironment(env);
        p.start(exe, {});
        QVERIFY(p.waitForStarted());
    }
    int historyRows() { return db->db().scalar("SELECT COUNT(*) FROM historiem").toInt(); }
    static QByteArray readAll(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString readLog(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QByteArray ask(const QString& name) {
        QLocalSocket s;
        s.connectToServer(name);
        if (!s.waitForConnected(2000))
            return "no connection";
        s.write("raise\n");
        QByteArray reply;
        const QDeadlineTimer deadline(10000);
        while (!reply.contains('\n') && !deadline.hasExpired()) {
            QCoreApplication::processEvents();
            if (s.bytesAvailable() == 0)
                s.waitForReadyRead(50);
            reply += s.readAll();
        }
        return reply;
    }
    // Whether the instance with that process id brings its window forward within 30 s.
    bool raisesItsWindow(qint64 pid) {
        const QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired()) {
            if (ask(JednaInstance::socketName(pid)) == "raised\n")
                return true;
            QTest::qWait(50);
        }
        return false;
    }
    // Starts dorva from its folder and waits until its window is up.
    void startFirst(QProcess& p, const QString& exe, const QString& dialogsLog, const Env& extra = {}) {
        start(p, exe, dialogsLog, extra);
        QVERIFY(raisesItsWindow(p.processId()));
    }
    static void stop(QProcess& p) {
        p.terminate();
        if (!p.waitForFinished(10000))
            p.kill();
        p.waitForFinished(5000);
    }

private Q_SLOTS:
    void initTestCase() { db = std::make_unique<TestDb>("startup"); }

    // The running instance answers whether it could bring a window forward.
    void instanceAnswersWithOrWithoutWindow() {
        InstanceServer server;
        QVERIFY(server.isListening());
        const QString name = JednaInstance::socketName(QCoreApplication::applicationPid());
        // Only this user may ask.
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                          QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        QCOMPARE(QFile::permissions(QDir::tempPath() + u'/' + name) & others, QFile::Permissions());
        QWidget window;
        server.setWindow(&window);
        QCOMPARE(ask(name), QByteArray("none\n")); // in the notification area: nothing shown
        window.show();
        QCOMPARE(ask(name), QByteArray("raised\n"));
        window.setEnabled(false);
        QCOMPARE(ask(name), QByteArray("none\n"));
    }

    // While the program waits for a child (the print program), the request of a second start is
    // answered; the child here is that second start's question.
    void instanceAnswersWhileWaitingForAChild() {
        const QString python = QStandardPaths::findExecutable("python3");
        QVERIFY(!python.isEmpty());
        InstanceServer server;
        QWidget window;
        window.show();
        server.setWindow(&window);
        QTemporaryDir dir;
        const QString out = dir.filePath("reply");
        const QString asker = QStringLiteral("import socket, sys\n"
                                             "s = socket.socket(socket.AF_UNIX)\n"
                                             "s.settimeout(5)\n"
                                             "s.connect(sys.argv[1])\n"
                                             "s.sendall(b'raise\\n')\n"
                                             "r = b''\n"
                                             "try:\n"
                                             "    while b'\\n' not in r:\n"
                                             "        c = s.recv(64)\n"
                                             "        if not c: break\n"
                                             "        r += c\n"
                                             "except OSError: pass\n"
                                             "open(sys.argv[2], 'wb').write(r)\n");
        const QString socketPath =
            QDir::tempPath() + '/' + JednaInstance::socketName(QCoreApplication::applicationPid());
        QProcessRunner runner;
        QVERIFY(runner.run(python, {"-c", asker, socketPath, out}, true, true).finished);
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("raised\n"));
    }

    // A second start on the same desktop is refused and writes nothing: neither a history record
    // nor the release of the workstation's marks, which would take the first instance's claims.
    void secondInstanceIsRefused() {
        QTemporaryDir dirA, dirB;
        const QString exeA = makeFolder(dirA, "DU");
        const QString exeB = makeFolder(dirB, "DU"); // another folder, the same file name
        QProcess first, second;
        const int before = historyRows();
        db->db().exec("DELETE FROM obj WHERE CISLOC IN ('202690001', '202690002')");
        db->db().exec("INSERT INTO obj (ROK, CISOBJ, CISLOC, DATUM, pcpracuje) VALUES "
                      "(2026, 90001, '202690001', '2026-01-05', 'DU'), "
                      "(2026, 90002, '202690002', '2026-01-05', 'XY')");
        auto markOf = [this](const char* cisloc) {
            return db->db()
                .scalar("SELECT pcpracuje FROM obj WHERE CISLOC = ?", {QString(cisloc)})
                .toString();
        };
        startFirst(first, exeA, dirA.filePath("boxes.log"));
        // The start released this workstation's marks before showing its list, no other one's.
        QCOMPARE(markOf("202690001"), QString());
        QCOMPARE(markOf("202690002"), QString("XY"));
        db->db().exec("UPDATE obj SET pcpracuje = 'DU' WHERE CISLOC = '202690001'"); // claimed by the first
        // The running program has mapped no network library: libcurl comes with a first transfer.
        const QByteArray maps = readAll(QStringLiteral("/proc/%1/maps").arg(first.processId()));
        QVERIFY(maps.contains("libQt6Widgets"));
        QVERIFY(!maps.contains("libcurl"));
        QVERIFY(!maps.contains("libQt6Network"));
        QTRY_COMPARE_WITH_TIMEOUT(historyRows(), before + 1, 10000);
        start(second, exeB, dirB.filePath("boxes.log"));
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(historyRows(), before + 1); // the second start wrote nothing
        QCOMPARE(markOf("202690001"), QString("DU"));
        QCOMPARE(readLog(dirB.filePath("boxes.log")), QString()); // the first raised its window
        QCOMPARE(first.state(), QProcess::Running);
        stop(first);
    }

    // Two starts at the same moment: the older goes on; the younger waits until the older listens,
    // asks it to come forward and ends without a box.
    void twoStartsAtOnceLeaveTheOlder() {
        QTemporaryDir dirA, dirB;
        const QString exeA = makeFolder(dirA, "DU");
        const QString exeB = makeFolder(dirB, "DU");
        const int before = historyRows();
        QProcess first, second;
        start(first, exeA, dirA.filePath("boxes.log"));
        start(second, exeB, dirB.filePath("boxes.log"));
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(readLog(dirB.filePath("boxes.log")), QString());
        QVERIFY(raisesItsWindow(first.processId()));
        QTRY_COMPARE_WITH_TIMEOUT(historyRows(), before + 1, 10000);
        QCOMPARE(readLog(dirA.filePath("boxes.log")), QString());
        stop(first);
    }

    // Only an instance on the same desktop session counts: another display or session bus of the
    // same user is another desktop.
    void instancesOfOtherDesktopsDoNotCount_data() {
        QTest::addColumn<QString>("display");
        QTest::addColumn<bool>("otherBus");
        QTest::addColumn<bool>("refused");
        QTest::newRow("same session") << ":71" << false << true;
        QTest::newRow("same display, screen given") << ":71.0" << false << true;
        QTest::newRow("other display") << ":72" << false << false;
        QTest::newRow("other session bus") << ":71" << true << false;
    }
    void instancesOfOtherDesktopsDoNotCount() {
        QFETCH(QString, display);
        QFETCH(bool, otherBus);
        QFETCH(bool, refused);
        const Env firstEnv{{"DISPLAY", ":71"}};
        const Env secondEnv{{"DISPLAY", display}, {"DBUS_SESSION_BUS_ADDRESS", ownBus(otherBus ? "-b" : "")}};
        QTemporaryDir dirA, dirB;
        const QString exeA = makeFolder(dirA, "DU");
        const QString exeB = makeFolder(dirB, "A2");
        QProcess first, second;
        const int atStart = historyRows();
        startFirst(first, exeA, dirA.filePath("boxes.log"), firstEnv);
        QTRY_COMPARE_WITH_TIMEOUT(historyRows(), atStart + 1, 10000); // the first start's record
        const int before = historyRows();
        start(second, exeB, dirB.filePath("boxes.log"), secondEnv);
        if (refused) {
            QVERIFY(second.waitForFinished(30000));
            QCOMPARE(historyRows(), before);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(ask(JednaInstance::socketName(second.processId())),
                                      QByteArray("raised\n"), 30000);
            QTRY_COMPARE_WITH_TIMEOUT(historyRows(), before + 1, 10000);
            QCOMPARE(readLog(dirB.filePath("boxes.log")), QString());
            stop(second);
        }
        QCOMPARE(first.state(), QProcess::Running);
        stop(first);
    }

    // Sockets left by instances that are gone are removed; those of running processes, files that
    // are no sockets and names of other programs stay.
    void staleSocketsAreRemoved() {
        // A socket file whose listener is gone, as a killed instance leaves it.
        const auto leaveSocket = [](const QString& path) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const QByteArray bytes = QFile::encodeName(path);
            std::copy(bytes.begin(), bytes.end(), address.sun_path);
            const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
            ::close(fd);
            return bound;
        };
        const auto pidOfEnded = [] {
            QProcess p;
            p.start("true", QStringList());
            const qint64 pid = p.waitForStarted() ? p.processId() : 0;
            p.waitForFinished();
            return pid;
        };
        const qint64 gone = pidOfEnded();
        const qint64 goneToo = pidOfEnded();
        const qint64 goneFile = pidOfEnded();
        QVERIFY(gone > 0 && goneToo > 0 && goneFile > 0);
        QProcess living;
        living.start("sleep", {"60"});
        QVERIFY(living.waitForStarted());
        InstanceServer own; // this process's instance, listening
        QVERIFY(own.isListening());
        const QString other = QDir::tempPath() + QStringLiteral("/dorva-instance-%1x").arg(gone);
        QVERIFY(leaveSocket(JednaInstance::socketPath(gone)));
        QVERIFY(leaveSocket(JednaInstance::socketPath(goneToo)));
        QVERIFY(leaveSocket(JednaInstance::socketPath(living.processId())));
        QVERIFY(leaveSocket(other));
        QFile plain(JednaInstance::socketPath(goneFile));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();

        QVERIFY(JednaInstance::removeStaleSockets() >= 2);
        QVERIFY(!QFileInfo::exists(JednaInstance::socketPath(gone)));
        QVERIFY(!QFileInfo::exists(JednaInstance::socketPath(goneToo)));
        QVERIFY(QFileInfo::exists(JednaInstance::socketPath(living.processId())));
        QVERIFY(QFileInfo::exists(JednaInstance::socketPath(QCoreApplication::applicationPid())));
        QVERIFY(QFileInfo::exists(other));
        QVERIFY(QFileInfo::exists(JednaInstance::socketPath(goneFile)));
        QCOMPARE(ask(JednaInstance::socketName(QCoreApplication::applicationPid())), QByteArray("none\n"));

        QFile::remove(JednaInstance::socketPath(living.processId()));
        QFile::remove(other);
        QFile::remove(JednaInstance::socketPath(goneFile));
        living.kill();
        living.waitForFinished();
    }

    // An instance killed by a signal leaves its socket; the next start removes it.
    void killedInstanceSocketIsRemovedAtTheNextStart() {
        QTemporaryDir dir;
        const QString exe = makeFolder(dir, "DU");
        QProcess first, second;
        startFirst(first, exe, dir.filePath("boxes.log"));
        const qint64 killed = first.processId();
        first.kill();
        QVERIFY(first.waitForFinished(10000));
        QVERIFY(QFileInfo::exists(JednaInstance::socketPath(killed)));
        startFirst(second, exe, dir.filePath("boxes.log"));
        QVERIFY(!QFileInfo::exists(JednaInstance::socketPath(killed)));
        QCOMPARE(readLog(dir.filePath("boxes.log")), QString());
        stop(second);
    }

    void invalidWorkstationCodeEndsTheProgram() {
        QTemporaryDir dir;
        const QString exe = makeFolder(dir, "D'U");
        const QByteArray iniBefore = [&] {
            QFile f(dir.filePath("dorva.ini"));
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        const int before = historyRows();
        QProcess p;
        start(p, exe, dir.filePath("boxes.log"));
        QVERIFY(p.waitForFinished(20000));
        QVERIFY(p.exitCode() != 0);
        QVERIFY(readLog(dir.filePath("boxes.log")).startsWith("chyba ["));
        QVERIFY(readLog(dir.filePath("boxes.log")).contains("Neplatné číslo pracoviště"));
        QCOMPARE(historyRows(), before);
        QFile f(dir.filePath("dorva.ini"));
        f.open(QIODevice::ReadOnly);
        QCOMPARE(f.readAll(), iniBefore);
        QVERIFY(!QFile::exists(dir.filePath("dorva.slo")));
    }
};

QTEST_MAIN(TstStartup)
#include "tst_startup.moc"
