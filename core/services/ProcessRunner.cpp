#include "core/services/ProcessRunner.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QUrl>
#include <QWindow>

namespace {

// Shows the busy cursor for the lifetime of the object (when there is a GUI at all).
class BusyCursor {
public:
    BusyCursor() : active_(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        if (active_)
            QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
    }
    ~BusyCursor() {
        if (active_)
            QGuiApplication::restoreOverrideCursor();
    }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    bool active_;
};

// Drops the user's input to every window that exists when it is made, for as long as it lives:
// clicks, keys, wheel, touch, context menus, the window manager's close and every shortcut.
// Windows opened later (a message box) take input as usual. Painting, timers and sockets go on.
class InputBlocker : public QObject {
public:
    InputBlocker() {
        if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            for (QWindow* w : QGuiApplication::allWindows()) {
                windows_.insert(w);
                connect(w, &QObject::destroyed, this, [this, w] { windows_.remove(w); });
            }
            gui->installEventFilter(this);
        }
    }
    ~InputBlocker() override {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Shortcut:
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::ContextMenu:
        case QEvent::Close:
            // Input reaches a window's widgets through the window itself.
            if (receiver->isWindowType() && windows_.contains(static_cast<QWindow*>(receiver))) {
                event->ignore();
                return true;
            }
            return false;
        default:
            return false;
        }
    }

private:
    QSet<QWindow*> windows_;
};

// Waits for the process to end. With an event loop at hand the loop keeps running meanwhile, so
// windows repaint, timers fire and local sockets are answered, while the user's input to the
// open windows is dropped; without one the thread simply blocks.
void waitForEnd(QProcess& process) {
    if (!QCoreApplication::instance()) {
        process.waitForFinished(-1);
        return;
    }
    InputBlocker blocker;
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    if (process.state() != QProcess::NotRunning)
        loop.exec();
}

QString resolveProgram(const QString& program) {
    if (program.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive) && !QFileInfo::exists(program)) {
        const QString bare = program.left(program.size() - 4);
        if (QFileInfo(bare).isFile() || !bare.contains(u'/'))
            return bare;
    }
    return program;
}

} // namespace

ProcessStatus QProcessRunner::run(const QString& program, const QStringList& arguments, bool hidden,
                                  bool wait) {
    ProcessStatus status;
    if (program.isEmpty()) {
        status.error = QStringLiteral("No program given");
        return status;
    }
    const QString executable = resolveProgram(program);
    BusyCursor busy;
    if (!wait) {
        QProcess process;
        process.setProgram(executable);
        process.setArguments(arguments);
        if (hidden) {
            process.setStandardOutputFile(QProcess::nullDevice());
            process.setStandardErrorFile(QProcess::nullDevice());
        }
        qint64 pid = 0;
        status.started = process.startDetached(&pid);
        if (!status.started)
            status.error = process.errorString();
        return status;
    }

    QProcess process;
    process.setProgram(executable);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    if (hidden) {
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
    } else {
        process.setProcessChannelMode(QProcess::ForwardedChannels);
    }
    process.start();
    if (!process.waitForStarted(-1)) {
        status.error = process.errorString();
        return status;
    }
    status.started = true;
    waitForEnd(process);
    status.finished = process.state() == QProcess::NotRunning;
    status.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return status;
}

bool QProcessRunner::openDocument(const QString& path) {
    BusyCursor busy;
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // The desktop's opener says whether it found a program for the file: a desktop without one
    // makes xdg-open end at once with an error, which QDesktopServices does not wait for.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!opener.isEmpty()) {
        auto* p = new QProcess(QCoreApplication::instance());
        p->start(opener, {QUrl::fromLocalFile(path).toString()});
        if (!p->waitForStarted()) {
            delete p;
            return false;
        }
        if (p->waitForFinished(kOpenerAnswerMs)) {
            const bool ok = p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0;
            p->deleteLater();
            return ok;
        }
        // Still running: the opener shows the file itself; it is left to end on its own.
        QObject::connect(p, &QProcess::finished, p, &QObject::deleteLater);
        return true;
    }
#endif
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

QStringList splitCommandLine(const QString& commandLine) {
    QStringList words;
    QString word;
    bool inWord = false;
    bool quoted = false;
    for (qsizetype i = 0; i < commandLine.size(); ++i) {
        const QChar c = commandLine.at(i);
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < commandLine.size() && commandLine.at(i + 1) == u'"') {
                    word += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                word += c;
            }
        } else if (c == u'"') {
            quoted = true;
            inWord = true;
        } else if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n') {
            if (inWord) {
                words.append(word);
                word.clear();
                inWord = false;
            }
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.append(word);
    return words;
}

QString quoteArgument(const QString& argument) {
    QString inner = argument;
    inner.replace(u'"', QLatin1String("\"\""));
    return u'"' + inner + u'"';
}

bool runProgram(ProcessRunner& runner, const QString& commandLine, bool hidden, bool wait) {
    QStringList words = splitCommandLine(commandLine);
    if (words.isEmpty())
        return false;
    const QString program = words.takeFirst();
    return runner.run(program, words, hidden, wait).started;
}

bool openDocument(ProcessRunner& runner, const QString& path) {
    return runner.openDocument(path);
}
