#pragma once
#include <QHash>
#include <QObject>
#include <QString>

class QSocketNotifier;
class QWidget;
class Dialogs;

// One instance of the program per desktop. The running instance is found by the file name of
// its executable among the processes of this user on the same desktop session; it is then asked,
// over a local socket named after its process id, to bring its window forward. When it has no
// window to show, the second start tells the user "Aplikace v liště - obnovte!".
namespace JednaInstance {

// What puts a program on one desktop: the display it draws on, the session bus, and the Qt
// platform (an offscreen run shares no desktop with a visible one).
struct DesktopSession {
    QString display; // without the screen number: ":0.0" is ":0"
    QString waylandDisplay;
    QString sessionBus;
    QString platform;
    bool operator==(const DesktopSession&) const = default;

    // From a process environment (DISPLAY, WAYLAND_DISPLAY, DBUS_SESSION_BUS_ADDRESS, QT_QPA_PLATFORM).
    static DesktopSession of(const QHash<QString, QString>& environment);
    static DesktopSession current();
};

// The process id of another running program of this user and desktop session with the given
// executable file name (compared case-insensitively by file name, then by whole path), started
// before this one; 0 when there is none. The last match wins.
qint64 findOther(const QString& exeName);

// The whole test: true when another instance runs (it has been brought forward or the warning
// has been shown), false when this one may go on.
bool anotherRuns(const QString& exeName, Dialogs& dialogs);
// Its second half: asks the instance found by findOther (0: none) to come forward, or shows the
// warning; true when there was one.
bool bringForward(qint64 other, Dialogs& dialogs);

// The name of the local socket on which the instance with that process id listens, and its path
// (in the temporary folder, where a QLocalServer of that name would listen).
QString socketName(qint64 pid);
QString socketPath(qint64 pid);

// Removes the sockets that this user's instances left in the temporary folder when they ended
// without closing them (killed, crashed): every socket file of this user named for a process id
// whose process is gone. A running instance's socket stays. Returns how many were removed.
int removeStaleSockets();

} // namespace JednaInstance

// The running instance's side: answers "raised" after showing its main window in front,
// or "none" while it has no visible window. A plain Unix socket watched by the event loop, so
// that the program needs no network library at its start; only this user may connect.
class InstanceServer : public QObject {
    Q_OBJECT
public:
    explicit InstanceServer(QObject* parent = nullptr);
    ~InstanceServer() override;
    void setWindow(QWidget* window) { window_ = window; }
    bool isListening() const { return fd_ >= 0; }

private:
    void answer();
    int fd_ = -1;
    QString path_;
    QSocketNotifier* notifier_ = nullptr;
    QWidget* window_ = nullptr;
};
