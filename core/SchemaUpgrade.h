#pragma once
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class Db;

// One step of database/migrations: the number of the schema version it makes and its statements.
struct SchemaStep {
    int version = 0;
    QString name; // the file's name, e.g. "002_klice_zapisu"
    QString sql;
};

// The steps and the server routines compiled into the program (database/migrations/*.sql and
// database/routines.sql).
const QList<SchemaStep>& schemaSteps();
const QString& routinesSql();

// The statements of an SQL file as the mariadb client reads it: ";" at the end of a line ends a
// statement; between "DELIMITER ;;" and "DELIMITER ;" it is ";;". Lines of "--" comments go.
QStringList splitSqlStatements(const QString& text);

// Brings a firm's database from the schema version it holds to the program's. Every step is
// written so that running it again completes it (IF NOT EXISTS forms), each step is recorded in
// schema_verze once it has run whole, and the routines (procedures, triggers) are loaded anew
// after the last step. Schema versions: the first release had no schema_verze (version 0).
class SchemaUpgrade {
public:
    explicit SchemaUpgrade(Db& db, QList<SchemaStep> steps = schemaSteps(), QString routines = routinesSql());

    // The version of the program: the last step's.
    int programVersion() const;
    // The version of the database: its highest recorded step; 0 for a database of the first
    // release (tables but no schema_verze); -1 for a database without the program's tables.
    int databaseVersion();
    // Connections to this database other than this one (other workstations).
    int otherConnections();
    // Runs the steps above the database's version in order. A failing step stops the upgrade
    // with a Refusal naming it and the server's text; the steps before it stay recorded.
    void run(const std::function<void(const SchemaStep& step)>& starting = {});

    // The question asked before an upgrade, the refusals and the result, in Czech.
    static QString questionText(int from, int to);
    static QString newerDatabaseText(int database, int program);
    static QString othersConnectedText(int others);
    static QString doneText(int to);

private:
    Db& db_;
    QList<SchemaStep> steps_;
    QString routines_;
};
