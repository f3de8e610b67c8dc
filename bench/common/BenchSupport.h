#pragma once
// What every benchmark program does the same way: read the connection from its arguments, hold
// a session of the main program on it, time work, take the median of runs, run the mariadb
// client on a script and write bound values into a statement for that script.
#include "common/ConnectionSettings.h"
#include "common/Db.h"
#include "common/UnattendedDialogs.h"
#include "core/Session.h"
#include "core/services/ProcessRunner.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

namespace bench {

// The median of the figures (the upper one of an even count).
double median(QList<double> ms);
// Wall time of the work in milliseconds.
double elapsedMs(const std::function<void()>& work);
// Runs the work `runs` times and returns the median of its times.
double medianMs(int runs, const std::function<void()>& work);

// A figure of the server's SHOW GLOBAL STATUS (0 when it has none of that name).
double globalStatus(Db& db, const char* name);

// Waits until the server has finished the work earlier runs left it, at most capMs: no statement
// of another connection running and purge done (history list empty); with flushed, also the
// pages written before flushed far enough that the page cleaner stops flushing on its own (after
// a large write, some seconds). Returns the time waited.
double waitForQuietServer(Db& db, int capMs = 5000, bool flushed = false);

// "<program> <host> <port> <user> <database> [extra...]" with the password in MYSQL_PWD. Prints
// the usage and ends the program with 2 when fewer than 4 or more than 4 + maxExtra arguments
// are given. The extra arguments stay in argv[5...].
ConnectionSettings connectionFromArgs(int argc, char** argv, const char* usage, int maxExtra = 0,
                                      const QString& cisloPC = QStringLiteral("DU"));

// The main program's session over its own connection "dorva" to the given database: boxes go to
// a log in a temporary program folder, child processes really run, the system clock.
struct ProgramSession {
    explicit ProgramSession(const ConnectionSettings& settings);
    ProgramSession(const ProgramSession&) = delete;
    ProgramSession& operator=(const ProgramSession&) = delete;

    QTemporaryDir folder;
    UnattendedDialogs dialogs;
    QProcessRunner runner;
    Db db;
    Session session;
};

// Runs the mariadb client (its start and login included) on the script given on its standard
// input, against the settings' database, output thrown away; returns its wall time in ms. A
// client that fails ends the program with its error. extraArgs go before the database name
// (e.g. "--local-infile=1").
double clientMs(const ConnectionSettings& settings, const QByteArray& script,
                const QStringList& extraArgs = {});

// A statement with its bound values written in as SQL literals of the connection's driver, as
// a client script holds it.
QString inlined(Db& db, const QString& sql, const QVariantList& binds);
// The statements as one client script, each ended with ";" and a line break.
QByteArray script(Db& db, const QList<SqlStatement>& statements);

} // namespace bench
