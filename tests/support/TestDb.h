#pragma once
#include "common/ConnectionSettings.h"
#include "common/Db.h"

#include <QSqlDatabase>
#include <QString>

// A fresh database of its own for one test, made from database/schema.sql and
// database/routines.sql on the private server that ./test starts (DORVA_TEST_DB_* variables).
// It is dropped again when the object goes (kept when DORVA_TEST_KEEP_DB is set).
class TestDb {
public:
    explicit TestDb(const QString& name, bool withSchema = true);
    ~TestDb();
    TestDb(const TestDb&) = delete;
    TestDb& operator=(const TestDb&) = delete;

    const QString& name() const { return name_; }
    QSqlDatabase connection() const;
    Db& db() { return db_; }

    // A second, independent connection to the same database (for concurrency tests).
    QSqlDatabase newConnection(const QString& connectionName) const;
    // Settings a program under test uses to reach this database.
    ConnectionSettings settings(const QString& cisloPC = QStringLiteral("DU")) const;
    // Writes a dorva.ini with the LogON section of this database (and nothing else).
    void writeIni(const QString& path, const QString& cisloPC = QStringLiteral("DU")) const;
    // Adds the section Firma of a configured deployment (name, address, IČO, DIČ) to a dorva.ini:
    // the print program prints no tax document without its supplier.
    static void writeFirm(const QString& path);
    // Loads an SQL file with the mariadb client (DELIMITER allowed); aborts the test on failure.
    void execFile(const QString& path) const;
    void execSql(const QString& sql) const;

private:
    void runClient(const QByteArray& input, const QString& what) const;

    QString name_;
    QString connectionName_;
    Db db_;
};

// Path of a file below tests/fixtures.
QString fixturePath(const QString& relative);
