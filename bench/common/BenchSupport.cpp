/*
 * Timing and client helpers that let a benchmark set the program's own work beside the mariadb
 * client. Both sides go through elapsedMs, so their figures compare directly, and medianMs reduces
 * repeated runs with median. For the client side, script turns statements and their binds into
 * text through inlined, and clientMs feeds such text to a child process. waitForQuietServer polls
 * the server through globalStatus between timed parts. Wrong arguments or a failing client end the
 * whole process, so no figure is printed from a broken run.
 */
#include "BenchSupport.h"

#include "common/Clock.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace bench {

double median(QList<double> ms) {
    std::sort(ms.begin(), ms.end());
    // The list is a copy, so sorting leaves the caller's order alone. Seven runs give index 3,
    // four give index 2.
    return ms.isEmpty() ? 0 : ms[ms.size() / 2];
}

double elapsedMs(const std::function<void()>& work) {
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e6;
}

double medianMs(int runs, const std::function<void()>& work) {
    QList<double> ms;
    for (int i = 0; i < runs; ++i)
        ms << elapsedMs(work);
    return median(ms);
}

double globalStatus(Db& db, const char* name) {
    QSqlQuery q = db.exec(QStringLiteral("SHOW GLOBAL STATUS LIKE '") + QLatin1String(name) + u'\'');
    return q.next() ? q.value(1).toDouble() : 0.0;
}

double waitForQuietServer(Db& db, int capMs, bool flushed) {
    QElapsedTimer t;
    t.start();
    const auto status = [&db](const char* name) { return globalStatus(db, name); };
    // The setting is a percentage: 10 becomes 0.10, so with a maximum checkpoint age of 1000 the
    // pages count as written at 100 or less.
    const double lwm = db.scalar(QStringLiteral("SELECT @@innodb_adaptive_flushing_lwm")).toDouble() / 100;
    for (;;) {
        // This connection is left out because its own query would otherwise always count as
        // running.
        const bool idle =
            db.scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID <> "
                                     "CONNECTION_ID() AND COMMAND NOT IN ('Sleep', 'Daemon')"))
                .toInt() == 0;
        const bool purged = status("Innodb_history_list_length") == 0;
        const bool written =
            !flushed || status("Innodb_checkpoint_age") <= lwm * status("Innodb_checkpoint_max_age");
        // The cap is tested after the checks, so even capMs 0 makes one full pass. Reaching the
        // cap returns normally too.
        if ((idle && purged && written) || t.elapsed() >= capMs)
            return double(t.nsecsElapsed()) / 1e6;
        QThread::msleep(10);
    }
}

ConnectionSettings connectionFromArgs(int argc, char** argv, const char* usage, int maxExtra,
                                      const QString& cisloPC) {
    // argc counts the program name, so four required arguments make 5.
    if (argc < 5 || argc > 5 + maxExtra) {
        std::fprintf(stderr, "usage: %s\n", usage);
        std::exit(2);
    }
    ConnectionSettings s;
    s.host = QString::fromLocal8Bit(argv[1]);
    s.port = QString::fromLocal8Bit(argv[2]);
    s.user = QString::fromLocal8Bit(argv[3]);
    s.database = QString::fromLocal8Bit(argv[4]);
    s.password = qEnvironmentVariable("MYSQL_PWD");
    s.cisloPC = cisloPC;
    return s;
}

// Members are built in declaration order: the folder before the log path inside it, the session
// last from the others. Destruction runs in reverse, so the folder outlives them.
ProgramSession::ProgramSession(const ConnectionSettings& settings)
    : dialogs(folder.filePath(QStringLiteral("boxes.log"))),
      db(Db::open(settings, QStringLiteral("dorva"))), session{
                                                           db,     settings.cisloPC, dialogs,
                                                           runner, systemClock(),    folder.path() + u'/'} {}

double clientMs(const ConnectionSettings& settings, const QByteArray& script, const QStringList& extraArgs) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MYSQL_PWD"), settings.password);
    p.setProcessEnvironment(env);
    p.setStandardOutputFile(QProcess::nullDevice());
    const QStringList args = QStringList{QStringLiteral("--no-defaults"),
                                         QStringLiteral("--default-character-set=utf8mb4"),
                                         QStringLiteral("-h"),
                                         settings.host,
                                         QStringLiteral("-P"),
                                         settings.port,
                                         QStringLiteral("-u"),
                                         settings.user,
                                         QStringLiteral("-B")} +
                             extraArgs + QStringList{settings.database};
    return elapsedMs([&] {
        p.start(QStringLiteral("mariadb"), args);
        p.write(script);
        // End of input makes the client quit; without it the unlimited wait below would not
        // return.
        p.closeWriteChannel();
        if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            std::fprintf(stderr, "mariadb failed: %s\n", p.readAllStandardError().constData());
            std::exit(1);
        }
    });
}

QString inlined(Db& db, const QString& sql, const QVariantList& binds) {
    QSqlDriver* driver = db.connection().driver();
    QString out;
    qsizetype next = 0;
    for (const QChar c : sql) {
        // Placeholders are filled left to right; once the values run out, a further ? is copied as
        // it stands.
        if (c != u'?' || next >= binds.size()) {
            out += c;
            continue;
        }
        const QVariant& v = binds[next++];
        // The field takes the value's type, by which the driver decides on quoting.
        QSqlField f(QString(), v.metaType());
        f.setValue(v);
        out += driver->formatValue(f);
    }
    return out;
}

QByteArray script(Db& db, const QList<SqlStatement>& statements) {
    QString s;
    for (const SqlStatement& st : statements)
        s += inlined(db, st.sql, st.binds) + QStringLiteral(";\n");
    return s.toUtf8();
}

} // namespace bench
