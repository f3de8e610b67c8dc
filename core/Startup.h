#pragma once
#include "common/Db.h"

#include <QDateTime>
#include <QString>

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

} // namespace Startup
