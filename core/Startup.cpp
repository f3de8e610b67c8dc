#include "core/Startup.h"

#include "common/ConnectionSettings.h"
#include "common/ProgramFolder.h"
#include "core/OrderList.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSysInfo>
#include <QThread>

#include <arpa/inet.h>
#include <netdb.h>
#include <unistd.h>

namespace Startup {

namespace {
QString sqlDateTime(const QDateTime& t) {
    return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}
QString envOr(const char* name, const char* fallback) {
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? qEnvironmentVariable(fallback) : v;
}
} // namespace

// The resolver of the C library, as a network library would ask it, without loading one.
QString hostAddress() {
    char name[256] = {};
    if (::gethostname(name, sizeof(name) - 1) != 0)
        return QString();
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM; // one entry per address
    addrinfo* found = nullptr;
    if (::getaddrinfo(name, nullptr, &hints, &found) != 0)
        return QString();
    QString last;
    for (const addrinfo* a = found; a; a = a->ai_next) {
        char text[INET_ADDRSTRLEN] = {};
        const auto* in = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
        if (a->ai_family == AF_INET && ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof(text)))
            last = QString::fromLatin1(text);
    }
    ::freeaddrinfo(found);
    return last;
}

HistoryRecord currentRecord(const QString& cisloPC, const QDateTime& now) {
    HistoryRecord r;
    r.pc = cisloPC;
    r.now = now;
    r.ipadr = hostAddress();
    r.computerUser = envOr("USERNAME", "USER");
    r.computerName = qEnvironmentVariable("COMPUTERNAME");
    if (r.computerName.isEmpty())
        r.computerName = QSysInfo::machineHostName();
    r.executableModified = QFileInfo(QCoreApplication::applicationFilePath()).lastModified();
    r.version = QStringLiteral(DORVA_VERSION);
    return r;
}

void writeHistory(Db& db, const HistoryRecord& r) {
    db.exec(QStringLiteral("INSERT INTO historiem (modul, pc, stredisko, datumcas, ipadr, computeruser, "
                           "computername, mdatumcas, mverze, misto) VALUES (?,?,?,?,?,?,?,?,?,?)"),
            {QStringLiteral("Spedice"), r.pc, QString(""), sqlDateTime(r.now), r.ipadr, r.computerUser,
             r.computerName, sqlDateTime(r.executableModified), r.version, QString("")});
}

void rebuildFauhr(Db& db) {
    // Built under a name of this connection and swapped in by one RENAME, so that the list of
    // another workstation always finds a whole fauhr, old or new. A key column of its own: a
    // cluster node refuses or cannot replicate tables without one.
    const QString own = QString::number(db.scalar(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong());
    const QString fresh = QStringLiteral("fauhr_n") + own;
    const QString old = QStringLiteral("fauhr_o") + own;
    db.batch({{QStringLiteral("DROP TABLE IF EXISTS ") + fresh + u',' + old, {}},
              {QStringLiteral("CREATE TABLE ") + fresh +
                   QStringLiteral(" (id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, INDEX cfakt (cfakt)) "
                                  "SELECT cfakt FROM fakt WHERE zaok=uhrada"),
               {}},
              // The first start on a database has nothing to swap out yet.
              {QStringLiteral("CREATE TABLE IF NOT EXISTS fauhr LIKE ") + fresh, {}},
              {QStringLiteral("RENAME TABLE fauhr TO ") + old + QStringLiteral(", ") + fresh +
                   QStringLiteral(" TO fauhr"),
               {}},
              {QStringLiteral("DROP TABLE ") + old, {}}});
}

std::future<OpenedConnection> openConnection(const ConnectionSettings& settings,
                                             const QString& connectionName,
                                             std::shared_future<qint64> otherInstance) {
    QThread* caller = QThread::currentThread();
    return std::async(std::launch::async, [settings, connectionName, otherInstance, caller] {
        OpenedConnection opened;
        opened.connection = Db::configure(settings, connectionName);
        Db db(opened.connection);
        try {
            db.reconnect();
        } catch (...) {
            opened.failure = std::current_exception();
        }
        // Nothing is written before it is known that this is the only instance. A failed release
        // is left to the list's first rebuild, which releases them again and reports it.
        if (!opened.failure && otherInstance.get() == 0) {
            try {
                OrderList(db, settings.cisloPC).releaseMarks();
                opened.marksReleased = true;
            } catch (const DbError&) {
            }
        }
        // Qt's connection lives in the thread of its driver object.
        opened.connection.driver()->moveToThread(caller);
        return opened;
    });
}

} // namespace Startup
