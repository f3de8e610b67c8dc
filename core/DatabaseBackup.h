#pragma once
#include "common/ConnectionSettings.h"
#include "common/Result.h"

#include <QDateTime>
#include <QString>

#include <functional>

// A backup of the whole database (tables, routines, triggers) by the MariaDB client's
// mariadb-dump, into the program folder as "zaloha_<database>_<yyyyMMdd_HHmmss>.sql". The
// password reaches the dump through an option file readable by its owner only, never on the
// command line. The dump is written under a temporary name and renamed when complete, so a
// stopped or failed backup leaves no file that looks whole. Restore into an empty database with
//   mariadb -h <host> -u <user> -p <database> < zaloha_....sql
class DatabaseBackup {
public:
    // `settings` with the host and port of the connection in use.
    DatabaseBackup(ConnectionSettings settings, QString programFolder);

    // The file a backup started at `at` is written to.
    QString fileFor(const QDateTime& at) const;
    // Runs the dump; `progress` gets the bytes written so far about five times a second and stops
    // the dump by returning false. Returns the file written, or the Czech reason.
    Result<QString> run(const QDateTime& at, const std::function<bool(qint64 bytes)>& progress = {});

private:
    ConnectionSettings settings_;
    QString folder_;
};
