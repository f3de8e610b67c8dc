#include "core/ui/jednainstance.h"

#include "common/Dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QWidget>

namespace JednaInstance {

namespace {
QString executableOf(const QString& pid) {
    QString target = QFile::symLinkTarget(QStringLiteral("/proc/") + pid + QStringLiteral("/exe"));
    // A program file replaced while running reads as "path (deleted)".
    if (target.endsWith(QLatin1String(" (deleted)")))
        target.chop(10);
    return target;
}
} // namespace

qint64 findOther(const QString& exeName) {
    const qint64 self = QCoreApplication::applicationPid();
    qint64 found = 0;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& p : pids) {
        bool ok = false;
        const qint64 pid = p.toLongLong(&ok);
        if (!ok || pid == self)
            continue;
        const QString exe = executableOf(p);
        if (exe.isEmpty())
            continue;
        if (QFileInfo(exe).fileName().compare(exeName, Qt::CaseInsensitive) == 0 ||
            exe.compare(exeName, Qt::CaseInsensitive) == 0)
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
    QLocalSocket socket;
    socket.connectToServer(socketName(other));
    QByteArray reply;
    if (socket.waitForConnected(2000)) {
        socket.write("raise\n");
        socket.waitForBytesWritten(2000);
        while (!reply.contains('\n') && socket.waitForReadyRead(3000))
            reply += socket.readAll();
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
