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
    // A key column of its own: a cluster node refuses or cannot replicate tables without one.
    db.batch({{QStringLiteral("DROP TABLE IF EXISTS fauhr"), {}},
              {QStringLiteral("CREATE TABLE fauhr (id INT NOT NULL AUTO_INCREMENT PRIMARY KEY) "
                              "SELECT cfakt FROM fakt WHERE zaok=uhrada"),
               {}},
              {QStringLiteral("ALTER TABLE fauhr ADD INDEX cfakt (cfakt)"), {}}});
}

} // namespace Startup
