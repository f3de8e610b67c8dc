// The main program as a process: the single-instance refusal and the check of the workstation
// code, each run from a program folder of its own.
#include "TestDb.h"
#include "core/ui/jednainstance.h"

#include <QCoreApplication>
#include <QLocalSocket>
#include <QWidget>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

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
    void start(QProcess& p, const QString& exe, const QString& dialogsLog) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("DORVA_DIALOGS_TO", dialogsLog);
        p.setProcessEnvironment(env);
        p.start(exe, {});
        QVERIFY(p.waitForStarted());
    }
    int historyRows() { return db->db().scalar("SELECT COUNT(*) FROM historiem").toInt(); }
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
        while (!reply.contains('\n')) {
            QCoreApplication::processEvents();
            if (s.bytesAvailable() == 0)
                s.waitForReadyRead(50);
            reply += s.readAll();
        }
        return reply;
    }

private Q_SLOTS:
    void initTestCase() { db = std::make_unique<TestDb>("startup"); }

    // The running instance answers whether it could bring a window forward.
    void instanceAnswersWithOrWithoutWindow() {
        InstanceServer server;
        QVERIFY(server.isListening());
        const QString name = JednaInstance::socketName(QCoreApplication::applicationPid());
        QWidget window;
        server.setWindow(&window);
        QCOMPARE(ask(name), QByteArray("none\n")); // in the notification area: nothing shown
        window.show();
        QCOMPARE(ask(name), QByteArray("raised\n"));
        window.setEnabled(false);
        QCOMPARE(ask(name), QByteArray("none\n"));
    }

    void secondInstanceIsRefused() {
        QTemporaryDir dirA, dirB;
        const QString exeA = makeFolder(dirA, "DU");
        const QString exeB = makeFolder(dirB, "DU"); // another folder, the same file name
        QProcess first, second;
        start(first, exeA, dirA.filePath("boxes.log"));
        QTRY_COMPARE_WITH_TIMEOUT(historyRows(), 1, 20000);
        QTest::qWait(500); // let the first instance show its window
        start(second, exeB, dirB.filePath("boxes.log"));
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(historyRows(), 1);                               // the second start wrote nothing
        QCOMPARE(readLog(dirB.filePath("boxes.log")), QString()); // the first raised its window
        QCOMPARE(first.state(), QProcess::Running);
        first.terminate();
        first.waitForFinished(10000);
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
