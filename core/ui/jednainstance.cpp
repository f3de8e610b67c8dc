#include "core/ui/jednainstance.h"

#include "common/Dialogs.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QWidget>

#include <unistd.h>

namespace JednaInstance {

namespace {
QString executableOf(const QString& pid) {
    QString target = QFile::symLinkTarget(QStringLiteral("/proc/") + pid + QStringLiteral("/exe"));
    // A program file replaced while running reads as "path (deleted)".
    if (target.endsWith(QLatin1String(" (deleted)")))
        target.chop(10);
    return target;
}

// The environment a process was started with (empty when it cannot be read).
QHash<QString, QString> environmentOf(const QString& pid) {
    QHash<QString, QString> env;
    QFile f(QStringLiteral("/proc/") + pid + QStringLiteral("/environ"));
    if (!f.open(QIODevice::ReadOnly))
        return env;
    for (const QByteArray& entry : f.readAll().split('\0')) {
        const qsizetype eq = entry.indexOf('=');
        if (eq > 0)
            env.insert(QString::fromLocal8Bit(entry.left(eq)), QString::fromLocal8Bit(entry.mid(eq + 1)));
    }
    return env;
}

// When the process started, in clock ticks since boot (0 when unknown).
quint64 startTimeOf(const QString& pid) {
    QFile f(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = f.readAll();
    // The fields after the command name in parentheses, from the state (field 3) on; the start
    // time is field 22.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 19 ? fields.at(19).toULongLong() : 0;
}

QHash<QString, QString> ownEnvironment() {
    QHash<QString, QString> env;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "QT_QPA_PLATFORM"})
        if (qEnvironmentVariableIsSet(name))
            env.insert(QString::fromLatin1(name), qEnvironmentVariable(name));
    return env;
}
} // namespace

DesktopSession DesktopSession::of(const QHash<QString, QString>& env) {
    DesktopSession s;
    s.display = env.value(QStringLiteral("DISPLAY"));
    // ":0" and ":0.0" name the same display.
    const qsizetype colon = s.display.lastIndexOf(u':');
    const qsizetype dot = s.display.lastIndexOf(u'.');
    if (colon >= 0 && dot > colon)
        s.display.truncate(dot);
    s.waylandDisplay = env.value(QStringLiteral("WAYLAND_DISPLAY"));
    s.sessionBus = env.value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    s.platform = env.value(QStringLiteral("QT_QPA_PLATFORM"));
    return s;
}

DesktopSession DesktopSession::current() {
    return of(ownEnvironment());
}

qint64 findOther(const QString& exeName) {
    const qint64 self = QCoreApplication::applicationPid();
    const uint user = ::getuid();
    const DesktopSession session = DesktopSession::current();
    const quint64 started = startTimeOf(QString::number(self));
    qint64 found = 0;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& p : pids) {
        bool ok = false;
        const qint64 pid = p.toLongLong(&ok);
        if (!ok || pid == self)
            continue;
        if (QFileInfo(QStringLiteral("/proc/") + p).ownerId() != user)
            continue;
        const QString exe = executableOf(p);
        if (exe.isEmpty())
            continue;
        if (QFileInfo(exe).fileName().compare(exeName, Qt::CaseInsensitive) != 0 &&
            exe.compare(exeName, Qt::CaseInsensitive) != 0)
            continue;
        // The same program on another desktop of the user does not count.
        if (DesktopSession::of(environmentOf(p)) != session)
            continue;
        // Of two starts at the same moment the older goes on: a younger one defers to it.
        const quint64 otherStarted = startTimeOf(p);
        if (otherStarted > started || (otherStarted == started && pid > self))
            continue;
        found = pid;
    }
    return found;
}

QString socketName(qint64 pid) {
    return QStringLiteral("dorva-instance-%1").arg(pid);
}

bool anotherRuns(const QString& exeName, Dialogs& dialogs) {
    const qint64 other = findOther(exeName);
    if (other == 0)
        return false;
    // A busy machine may take a while to answer; only silence past the deadline counts as
    // "no window".
    QDeadlineTimer deadline(10000);
    QLocalSocket socket;
    bool connected = false;
    // An instance that has only just started may not listen yet.
    for (;;) {
        socket.connectToServer(socketName(other));
        connected = socket.waitForConnected(int(deadline.remainingTime()));
        if (connected || deadline.hasExpired() || !QFileInfo::exists(QStringLiteral("/proc/%1").arg(other)))
            break;
        socket.abort();
        QThread::msleep(100);
    }
    QByteArray reply;
    if (connected) {
        socket.write("raise\n");
        socket.waitForBytesWritten(int(deadline.remainingTime()));
        // The answer may already have been read into the buffer while writing: take what is
        // there before waiting for more.
        for (;;) {
            reply += socket.readAll();
            if (reply.contains('\n') || deadline.hasExpired() ||
                !socket.waitForReadyRead(int(deadline.remainingTime())))
                break;
        }
    }
    if (!reply.startsWith("raised"))
        dialogs.askWithButtons(QString(), QStringLiteral("Aplikace v liště - obnovte!"), MsgType::Warning,
                               mbOK, {});
    return true;
}

} // namespace JednaInstance

InstanceServer::InstanceServer(QObject* parent) : QObject(parent), server_(new QLocalServer(this)) {
    const QString name = JednaInstance::socketName(QCoreApplication::applicationPid());
    QLocalServer::removeServer(name);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    server_->listen(name);
    connect(server_, &QLocalServer::newConnection, this, &InstanceServer::answer);
}

bool InstanceServer::isListening() const {
    return server_->isListening();
}

void InstanceServer::answer() {
    while (QLocalSocket* s = server_->nextPendingConnection()) {
        connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        const bool shown = window_ && window_->isVisible() && window_->isEnabled() && window_->width() > 0;
        if (shown) {
            if (window_->isMinimized())
                window_->showNormal();
            window_->raise();
            window_->activateWindow();
        }
        s->write(shown ? "raised\n" : "none\n");
        s->flush();
    }
}
