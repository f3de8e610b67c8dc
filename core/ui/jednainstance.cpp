#include "core/ui/jednainstance.h"

#include "common/Dialogs.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace JednaInstance {

namespace {
// The program file of a process (empty when it cannot be read): the link read as it is, one call
// per process, since the whole list of processes is walked at every start.
QString executableOf(const QString& pid) {
    char buffer[4096];
    const ssize_t n =
        ::readlink(QFile::encodeName(QStringLiteral("/proc/") + pid + QStringLiteral("/exe")).constData(),
                   buffer, sizeof(buffer));
    if (n <= 0 || size_t(n) >= sizeof(buffer))
        return QString();
    QString target = QFile::decodeName(QByteArray(buffer, n));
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

// The address of a socket file; false when the path does not fit.
bool addressOf(const QString& path, sockaddr_un& address) {
    const QByteArray bytes = QFile::encodeName(path);
    address = {};
    address.sun_family = AF_UNIX;
    if (bytes.isEmpty() || size_t(bytes.size()) >= sizeof(address.sun_path))
        return false;
    std::copy(bytes.begin(), bytes.end(), address.sun_path);
    return true;
}

// A connected socket to the instance listening at path, or -1.
int connectTo(const QString& path) {
    sockaddr_un address;
    if (!addressOf(path, address))
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Sends the request and reads the answer line (with its newline) until the deadline.
QByteArray exchange(int fd, const QByteArray& request, const QDeadlineTimer& deadline) {
    for (qsizetype sent = 0; sent < request.size();) {
        const ssize_t n = ::send(fd, request.constData() + sent, size_t(request.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; // an instance that answered and closed at once has its answer waiting still
        sent += n;
    }
    QByteArray reply;
    while (!reply.contains('\n') && !deadline.hasExpired()) {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, int(qMin<qint64>(deadline.remainingTime(), 1000)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            continue;
        char buffer[64];
        const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        reply.append(buffer, n);
    }
    return reply;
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
    QString foundName;
    // Read directly: one stat and one link per process, no sorting or file information objects.
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return 0;
    while (const dirent* entry = ::readdir(proc)) {
        const QString p = QString::fromLatin1(entry->d_name);
        bool ok = false;
        const qint64 pid = p.toLongLong(&ok);
        if (!ok || pid == self)
            continue;
        struct stat st;
        if (::fstatat(::dirfd(proc), entry->d_name, &st, 0) != 0 || st.st_uid != user)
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
        // Of several, the last in the order of their names.
        if (found == 0 || p > foundName) {
            found = pid;
            foundName = p;
        }
    }
    ::closedir(proc);
    return found;
}

QString socketName(qint64 pid) {
    return QStringLiteral("dorva-instance-%1").arg(pid);
}

QString socketPath(qint64 pid) {
    return QDir::tempPath() + u'/' + socketName(pid);
}

int removeStaleSockets() {
    const QByteArray folder = QFile::encodeName(QDir::tempPath());
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return 0;
    const QByteArray prefix = QFile::encodeName(socketName(0)).chopped(1);
    const uid_t user = ::getuid();
    const qint64 self = QCoreApplication::applicationPid();
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (!name.startsWith(prefix))
            continue;
        const QByteArray digits = name.mid(prefix.size());
        bool ok = !digits.isEmpty() && digits.size() <= 10 &&
                  std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
        const qint64 pid = ok ? digits.toLongLong(&ok) : 0;
        if (!ok || pid <= 0 || pid == self)
            continue;
        // Only this user's own sockets, never a file a link points to.
        struct stat st;
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISSOCK(st.st_mode) ||
            st.st_uid != user)
            continue;
        // A process of that id that still runs (even one of another user) keeps its socket.
        if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
            continue;
        if (::unlinkat(::dirfd(dir), entry->d_name, 0) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
}

bool anotherRuns(const QString& exeName, Dialogs& dialogs) {
    return bringForward(findOther(exeName), dialogs);
}

bool bringForward(qint64 other, Dialogs& dialogs) {
    if (other == 0)
        return false;
    // A busy machine may take a while to answer; only silence past the deadline counts as
    // "no window".
    QDeadlineTimer deadline(10000);
    int fd = -1;
    // An instance that has only just started may not listen yet.
    for (;;) {
        fd = connectTo(socketPath(other));
        if (fd >= 0 || deadline.hasExpired() || !QFileInfo::exists(QStringLiteral("/proc/%1").arg(other)))
            break;
        QThread::msleep(100);
    }
    QByteArray reply;
    if (fd >= 0) {
        reply = exchange(fd, "raise\n", deadline);
        ::close(fd);
    }
    if (!reply.startsWith("raised"))
        dialogs.askWithButtons(QString(), QStringLiteral("Aplikace v liště - obnovte!"), MsgType::Warning,
                               mbOK, {});
    return true;
}

} // namespace JednaInstance

InstanceServer::InstanceServer(QObject* parent) : QObject(parent) {
    path_ = JednaInstance::socketPath(QCoreApplication::applicationPid());
    // A socket file left by an earlier process of this id is stale.
    ::unlink(QFile::encodeName(path_).constData());
    // Bound in a private folder, made owner-only there and then moved to its name, so that it is
    // never reachable by another user, not even for a moment.
    QTemporaryDir folder(path_);
    const QString bound = folder.filePath(QStringLiteral("s"));
    sockaddr_un address, target;
    if (!folder.isValid() || !JednaInstance::addressOf(path_, target) ||
        !JednaInstance::addressOf(bound, address))
        return;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return;
    const QByteArray boundName = QFile::encodeName(bound);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::chmod(boundName.constData(), S_IRUSR | S_IWUSR) != 0 || ::listen(fd, 16) != 0 ||
        ::rename(boundName.constData(), QFile::encodeName(path_).constData()) != 0) {
        ::close(fd);
        return;
    }
    fd_ = fd;
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &InstanceServer::answer);
}

InstanceServer::~InstanceServer() {
    if (fd_ < 0)
        return;
    delete notifier_;
    ::close(fd_);
    ::unlink(QFile::encodeName(path_).constData());
}

void InstanceServer::answer() {
    for (;;) {
        const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0) {
            if (errno == EINTR)
                continue;
            return; // no more waiting (EAGAIN) or a failed accept
        }
        const bool shown = window_ && window_->isVisible() && window_->isEnabled() && window_->width() > 0;
        if (shown) {
            if (window_->isMinimized())
                window_->showNormal();
            window_->raise();
            window_->activateWindow();
        }
        const QByteArray reply = shown ? "raised\n" : "none\n";
        ::send(client, reply.constData(), size_t(reply.size()), MSG_NOSIGNAL);
        // The connection stays until the asker closes it; what it sends is read and dropped.
        auto* watch = new QSocketNotifier(client, QSocketNotifier::Read, this);
        connect(watch, &QSocketNotifier::activated, watch, [watch, client] {
            char buffer[64];
            const ssize_t n = ::recv(client, buffer, sizeof(buffer), 0);
            if (n > 0 || (n < 0 && (errno == EAGAIN || errno == EINTR)))
                return;
            watch->setEnabled(false);
            watch->deleteLater();
            ::close(client);
        });
    }
}
