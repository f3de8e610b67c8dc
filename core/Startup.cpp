#include "core/Startup.h"

#include "common/ProgramFolder.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHostAddress>
#include <QHostInfo>
#include <QSysInfo>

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

QString hostAddress() {
    const QHostInfo info = QHostInfo::fromName(QHostInfo::localHostName());
    QString last;
    for (const QHostAddress& a : info.addresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol)
            last = a.toString();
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

} // namespace Startup
