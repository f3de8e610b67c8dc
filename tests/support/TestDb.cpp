#include "TestDb.h"

#include "common/IniFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace {

QString env(const char* name) {
    const QString v = qEnvironmentVariable(name);
    if (v.isEmpty() && qstrcmp(name, "DORVA_TEST_DB_PASSWORD") != 0)
        qFatal("%s is not set: run the tests through ./test (or eval \"$(scripts/testdb.sh start)\")", name);
    return v;
}

ConnectionSettings serverSettings() {
    ConnectionSettings s;
    s.host = env("DORVA_TEST_DB_HOST");
    s.port = env("DORVA_TEST_DB_PORT");
    s.user = env("DORVA_TEST_DB_USER");
    s.password = env("DORVA_TEST_DB_PASSWORD");
    return s;
}

QString uniqueName(const QString& name) {
    QString n = name.toLower();
    n.replace(QRegularExpression(QStringLiteral("[^a-z0-9_]")), QStringLiteral("_"));
    return QStringLiteral("t_%1_%2").arg(n.left(40)).arg(QCoreApplication::applicationPid());
}

} // namespace

QString fixturePath(const QString& relative) {
    return QStringLiteral(DORVA_TEST_FIXTURES "/") + relative;
}

TestDb::TestDb(const QString& name, bool withSchema)
    : name_(uniqueName(name)), connectionName_(QStringLiteral("testdb_") + name_), db_(QSqlDatabase()) {
    ConnectionSettings s = serverSettings();
    {
        s.database.clear();
        QSqlDatabase admin = Db::open(s, connectionName_ + QStringLiteral("_admin"));
        Db a(admin);
        try {
            a.exec(QStringLiteral("DROP DATABASE IF EXISTS ") + sqlIdentifier(name_));
        } catch (const DbError& e) {
            // A database of a killed earlier run under the same process id whose folder the
            // server cannot empty (1010, "Directory not empty"): this run takes another name.
            if (e.code() != 1010)
                throw;
            name_ += QStringLiteral("_%1").arg(QRandomGenerator::global()->bounded(100000));
        }
        a.exec(QStringLiteral("CREATE DATABASE ") + sqlIdentifier(name_) +
               QStringLiteral(" DEFAULT CHARACTER SET cp1250 COLLATE cp1250_czech_cs"));
        admin.close();
    }
    QSqlDatabase::removeDatabase(connectionName_ + QStringLiteral("_admin"));
    if (withSchema) {
        execFile(QStringLiteral(DORVA_SOURCE_DIR "/database/schema.sql"));
        execFile(QStringLiteral(DORVA_SOURCE_DIR "/database/routines.sql"));
    }
    db_ = Db(Db::open(settings(), connectionName_));
}

TestDb::~TestDb() {
    if (qEnvironmentVariableIsSet("DORVA_TEST_KEEP_DB"))
        return;
    try {
        db_.exec(QStringLiteral("DROP DATABASE IF EXISTS ") + sqlIdentifier(name_));
    } catch (const DbError&) {
    }
}

QSqlDatabase TestDb::connection() const {
    return QSqlDatabase::database(connectionName_, false);
}

QSqlDatabase TestDb::newConnection(const QString& connectionName) const {
    return Db::open(settings(), connectionName);
}

ConnectionSettings TestDb::settings(const QString& cisloPC) const {
    ConnectionSettings s = serverSettings();
    s.database = name_;
    s.cisloPC = cisloPC;
    return s;
}

void TestDb::writeIni(const QString& path, const QString& cisloPC) const {
    const ConnectionSettings s = settings(cisloPC);
    QFile::remove(path);
    IniFile ini(path);
    ini.writeString(QStringLiteral("LogON"), QStringLiteral("IP"), s.host);
    ini.writeString(QStringLiteral("LogON"), QStringLiteral("User"), s.user);
    ini.writeString(QStringLiteral("LogON"), QStringLiteral("Password"), s.password);
    ini.writeString(QStringLiteral("LogON"), QStringLiteral("SQLport"), s.port);
    ini.writeString(QStringLiteral("LogON"), QStringLiteral("Database"), s.database);
    if (!cisloPC.isEmpty())
        ini.writeString(QStringLiteral("LogON"), QStringLiteral("CisloPC"), cisloPC);
    if (!ini.save())
        qFatal("cannot write %s", qPrintable(path));
}

void TestDb::writeFirm(const QString& path) {
    IniFile ini(path);
    const QString section = QStringLiteral("Firma");
    ini.writeString(section, QStringLiteral("Nazev"), QStringLiteral("Spedice Halux s.r.o."));
    ini.writeString(section, QStringLiteral("Ulice"), QStringLiteral("Nádražní 12"));
    ini.writeString(section, QStringLiteral("Mesto"), QStringLiteral("702 00 Ostrava"));
    ini.writeString(section, QStringLiteral("ICO"), QStringLiteral("27654320"));
    ini.writeString(section, QStringLiteral("DIC"), QStringLiteral("CZ27654320"));
    if (!ini.save())
        qFatal("cannot write %s", qPrintable(path));
}

void TestDb::runClient(const QByteArray& input, const QString& what) const {
    const ConnectionSettings s = serverSettings();
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("MYSQL_PWD"), s.password);
    p.setProcessEnvironment(e);
    p.start(QStringLiteral("mariadb"),
            {QStringLiteral("--no-defaults"), QStringLiteral("-h"), s.host, QStringLiteral("-P"), s.port,
             QStringLiteral("-u"), s.user, QStringLiteral("--default-character-set=utf8mb4"), name_});
    if (!p.waitForStarted())
        qFatal("cannot start the mariadb client");
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(-1);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        qFatal("loading %s failed: %s", qPrintable(what), p.readAllStandardError().constData());
}

void TestDb::execFile(const QString& path) const {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    runClient(f.readAll(), path);
}

void TestDb::execSql(const QString& sql) const {
    runClient(sql.toUtf8(), QStringLiteral("SQL"));
}
