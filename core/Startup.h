#pragma once
#include "common/Db.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

#include <exception>
#include <future>

struct ConnectionSettings;

// The start-up work of the main program on the database.
namespace Startup {

// The values of the start-up history record.
struct HistoryRecord {
    QString pc;
    QDateTime now;
    QString ipadr;
    QString computerUser;
    QString computerName;
    QDateTime executableModified;
    QString version;
};

// The record of this workstation and program file at the given moment.
HistoryRecord currentRecord(const QString& cisloPC, const QDateTime& now);
// The last IPv4 address the host name resolves to; empty when it does not resolve.
QString hostAddress();

// One row in historiem, every value bound.
void writeHistory(Db& db, const HistoryRecord& r);
// Rebuilds fauhr: the numbers of the issued invoices paid in full at this moment. The table is
// replaced in one step: a reader on another connection never finds it missing.
void rebuildFauhr(Db& db);

// The program's connection as opened at the start.
struct OpenedConnection {
    QSqlDatabase connection;    // configured; open unless it failed
    std::exception_ptr failure; // the DbError of opening it, if it failed
    bool marksReleased = false; // this workstation's marks were released on it
};
// Opens the connection on a thread of its own, so that the caller can build its window in the
// meantime: loads the driver and its client library, connects and, once otherInstance says that
// no other instance runs (0), releases this workstation's marks of orders. The connection belongs
// to the calling thread again when the result is taken.
std::future<OpenedConnection> openConnection(const ConnectionSettings& settings,
                                             const QString& connectionName,
                                             std::shared_future<qint64> otherInstance);

} // namespace Startup
