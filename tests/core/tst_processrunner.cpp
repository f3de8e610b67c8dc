#include "core/services/ProcessRunner.h"

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

using namespace Qt::StringLiterals;

class TstProcessRunner : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void splitCommandLine_data();
    void splitCommandLine();
    void quotedArgumentsRoundTrip();
    void missingProgramFailsAtOnce_data();
    void missingProgramFailsAtOnce();
    void waitBlocksUntilTheProgramEnds();
    void waitKeepsTheEventLoopButDropsInput();
    void withoutWaitReturnsAtOnce();
    void argumentsArriveWholeAndExeSuffixIsDropped();
    void documentOpenedAsTheDesktopsOpenerAnswers_data();
    void documentOpenedAsTheDesktopsOpenerAnswers();
};

void TstProcessRunner::splitCommandLine_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("plain") << u"fosk /SEST1"_s << QStringList{u"fosk"_s, u"/SEST1"_s};
    QTest::newRow("quoted args") << u"/opt/d/fosk.exe \"/PDFOBJ\" \"123\""_s
                                 << QStringList{u"/opt/d/fosk.exe"_s, u"/PDFOBJ"_s, u"123"_s};
    QTest::newRow("quoted program with blank")
        << u"\"/opt/my d/fosk\"  x"_s << QStringList{u"/opt/my d/fosk"_s, u"x"_s};
    QTest::newRow("quote inside a word")
        << u"setup /DIR=\"/opt/a b/\""_s << QStringList{u"setup"_s, u"/DIR=/opt/a b/"_s};
    QTest::newRow("empty quoted") << u"p \"\" x"_s << QStringList{u"p"_s, u""_s, u"x"_s};
    QTest::newRow("doubled quote") << u"p \"a\"\"b\""_s << QStringList{u"p"_s, u"a\"b"_s};
    QTest::newRow("backslashes kept") << u"p c:\\pdf\\"_s << QStringList{u"p"_s, u"c:\\pdf\\"_s};
    QTest::newRow("blank only") << u"   "_s << QStringList{};
}

void TstProcessRunner::splitCommandLine() {
    QFETCH(QString, line);
    QFETCH(QStringList, words);
    QCOMPARE(::splitCommandLine(line), words);
}

void TstProcessRunner::quotedArgumentsRoundTrip() {
    // Field contents that must stay one argument, whatever they hold.
    const QStringList args{u"12345678"_s,    u"a \"b\" c"_s, u"\""_s, u"\"\" \""_s,
                           u"x\" /ES \"y"_s, u""_s,          u"č ř"_s};
    QString line = u"prog"_s;
    for (const QString& a : args)
        line += u' ' + quoteArgument(a);
    QCOMPARE(::splitCommandLine(line), QStringList{u"prog"_s} + args);
}

void TstProcessRunner::missingProgramFailsAtOnce_data() {
    QTest::addColumn<bool>("wait");
    QTest::newRow("wait") << true;
    QTest::newRow("no wait") << false;
}

void TstProcessRunner::missingProgramFailsAtOnce() {
    QFETCH(bool, wait);
    QProcessRunner runner;
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!runProgram(runner, u"/nonexistent/dorva-no-such-program \"x\""_s, false, wait));
    QVERIFY(!runner.run(u"/nonexistent/no-such.exe"_s, {}, true, wait).started);
    QVERIFY(!runProgram(runner, u"  "_s, false, wait));
    QVERIFY2(timer.elapsed() < 5000, "a program that cannot start must not be waited for");
}

void TstProcessRunner::waitBlocksUntilTheProgramEnds() {
    QTemporaryDir dir;
    const QString done = dir.filePath(u"done"_s);
    QProcessRunner runner;
    const QString line =
        u"sh -c "_s + quoteArgument(u"sleep 1; echo x > \"$0\"; exit 3"_s) + u' ' + quoteArgument(done);
    QVERIFY(runProgram(runner, line, true, true));
    QVERIFY(QFile::exists(done));

    const ProcessStatus status = runner.run(u"sh"_s, {u"-c"_s, u"exit 3"_s}, true, true);
    QVERIFY(status.started);
    QVERIFY(status.finished);
    QCOMPARE(status.exitCode, 3);
}

namespace {
// A window with one button, counting its clicks.
struct ClickWindow {
    QWidget window;
    QPushButton* button;
    int clicks = 0;
    ClickWindow() {
        auto* l = new QVBoxLayout(&window);
        button = new QPushButton(u"OK"_s, &window);
        l->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        window.resize(200, 100);
        window.show();
    }
    // A click as the window system delivers it: through the window, not straight to the widget.
    void click() {
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {},
                          button->mapTo(&window, button->rect().center()));
    }
    // The window manager's close button.
    void requestClose() { QCoreApplication::postEvent(window.windowHandle(), new QCloseEvent); }
};
} // namespace

void TstProcessRunner::waitKeepsTheEventLoopButDropsInput() {
    ClickWindow open;
    QVERIFY(QTest::qWaitForWindowExposed(&open.window));
    open.click();
    QCOMPARE(open.clicks, 1); // the click reaches the button outside a wait

    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(50);
    std::unique_ptr<ClickWindow> later;
    QTimer::singleShot(300, [&] {
        open.click();
        open.requestClose();
        later = std::make_unique<ClickWindow>(); // a box opened during the wait
        later->click();
    });
    QProcessRunner runner;
    const ProcessStatus status = runner.run(u"sh"_s, {u"-c"_s, u"sleep 1.5; exit 4"_s}, true, true);
    QVERIFY(status.finished);
    QCOMPARE(status.exitCode, 4);
    QVERIFY2(ticks >= 5, "timers must go on while the program runs");
    QVERIFY(later);
    QCOMPARE(later->clicks, 1);       // a window opened during the wait takes input
    QTest::qWait(100);                // nothing of the dropped input arrives afterwards
    QCOMPARE(open.clicks, 1);         // the window open at the start took none
    QVERIFY(open.window.isVisible()); // nor was it closed
    open.click();
    QCOMPARE(open.clicks, 2); // and takes input again once the program has ended
}

void TstProcessRunner::withoutWaitReturnsAtOnce() {
    QTemporaryDir dir;
    const QString done = dir.filePath(u"done"_s);
    QProcessRunner runner;
    QVERIFY(runProgram(runner, u"sh -c \"sleep 1; touch \"\"$0\"\"\" "_s + quoteArgument(done), true, false));
    QVERIFY(!QFile::exists(done));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(done), 15000);
}

void TstProcessRunner::argumentsArriveWholeAndExeSuffixIsDropped() {
    QTemporaryDir dir;
    const QString tool = dir.filePath(u"tool"_s);
    const QString out = dir.filePath(u"args.txt"_s);
    {
        QFile f(tool);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nout=$1; shift\nprintf '%s\\n' \"$@\" > \"$out\"\n");
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    const QString line = quoteArgument(tool + u".exe"_s) + u' ' + quoteArgument(out) +
                         u" \"/PDFOBJ\" \"a b\" \"x\"\"y\" plain"_s;
    QProcessRunner runner;
    QVERIFY(runProgram(runner, line, false, true));
    QFile f(out);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(f.readAll()), u"/PDFOBJ\na b\nx\"y\nplain\n"_s);
}

// The desktop's opener (a stand-in xdg-open first in PATH): found no program (it ends with an error),
// opened the file (it ends with 0), shows the file itself (still running when the wait is over);
// without any opener, as on a fresh Debian, opening fails.
void TstProcessRunner::documentOpenedAsTheDesktopsOpenerAnswers_data() {
    QTest::addColumn<QByteArray>("script"); // empty: no xdg-open at all
    QTest::addColumn<bool>("opened");
    QTest::newRow("no program for the file") << QByteArray("echo \"$1\" > \"$0.seen\"; exit 3") << false;
    QTest::newRow("opened") << QByteArray("echo \"$1\" > \"$0.seen\"; exit 0") << true;
    QTest::newRow("still showing") << QByteArray("echo \"$1\" > \"$0.seen\"; sleep 5") << true;
    QTest::newRow("no opener") << QByteArray() << false;
}

void TstProcessRunner::documentOpenedAsTheDesktopsOpenerAnswers() {
    QFETCH(QByteArray, script);
    QFETCH(bool, opened);
    QTemporaryDir dir;
    const QString opener = dir.filePath(u"xdg-open"_s);
    if (!script.isEmpty()) {
        QFile f(opener);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + script + "\n");
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    const QByteArray path = qgetenv("PATH");
    const auto restore = qScopeGuard([&] { qputenv("PATH", path); });
    // Only the folder of the stand-in and the shell's own.
    qputenv("PATH", dir.path().toLocal8Bit() + ":/bin:/usr/bin");
    if (script.isEmpty() && !QStandardPaths::findExecutable(u"xdg-open"_s).isEmpty())
        QSKIP("this machine has an xdg-open of its own");
    QProcessRunner runner;
    QCOMPARE(runner.openDocument(dir.filePath(u"obj.pdf"_s)), opened);
    if (!script.isEmpty()) {
        QFile seen(opener + u".seen"_s);
        QTRY_VERIFY(seen.exists() && seen.size() > 0);
        QVERIFY(seen.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(seen.readAll()).trimmed(), u"file://"_s + dir.filePath(u"obj.pdf"_s));
    }
}

QTEST_MAIN(TstProcessRunner)
#include "tst_processrunner.moc"
