// The schema upgrade against a real server: a database of the first release brought step by step
// to the schema of database/schema.sql and routines.sql (tables, routines and triggers compared),
// a newer database and other workstations refused, a failing step stopping without recording it.
#include "Refusals.h"
#include "TestDb.h"

#include "common/Refusal.h"
#include "core/DatabaseBackup.h"
#include "core/SchemaUpgrade.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>

namespace {

// Everything of a database's schema that a program relies on, table by table, as text.
QMap<QString, QString> schemaOf(Db& db) {
    QMap<QString, QString> out;
    QSqlQuery tables = db.exec(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES "
                                              "WHERE TABLE_SCHEMA = DATABASE() ORDER BY TABLE_NAME"));
    QStringList names;
    while (tables.next())
        names.append(tables.value(0).toString());
    static const QRegularExpression autoIncrement(QStringLiteral(" AUTO_INCREMENT=\\d+"));
    for (const QString& t : names) {
        QSqlQuery q = db.exec(QStringLiteral("SHOW CREATE TABLE `") + t + u'`');
        q.next();
        out.insert(QStringLiteral("table ") + t, q.value(1).toString().remove(autoIncrement));
    }
    QSqlQuery r = db.exec(QStringLiteral(
        "SELECT ROUTINE_TYPE, ROUTINE_NAME, ROUTINE_DEFINITION, DTD_IDENTIFIER, SQL_DATA_ACCESS "
        "FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = DATABASE()"));
    while (r.next())
        out.insert(r.value(0).toString() + u' ' + r.value(1).toString(),
                   r.value(2).toString() + u'|' + r.value(3).toString() + u'|' + r.value(4).toString());
    QSqlQuery p = db.exec(QStringLiteral(
        "SELECT SPECIFIC_NAME, GROUP_CONCAT(CONCAT_WS(' ', PARAMETER_MODE, PARAMETER_NAME, DTD_IDENTIFIER) "
        "ORDER BY ORDINAL_POSITION) FROM information_schema.PARAMETERS WHERE SPECIFIC_SCHEMA = DATABASE() "
        "GROUP BY SPECIFIC_NAME"));
    while (p.next())
        out.insert(QStringLiteral("parameters ") + p.value(0).toString(), p.value(1).toString());
    QSqlQuery g = db.exec(QStringLiteral(
        "SELECT TRIGGER_NAME, EVENT_OBJECT_TABLE, ACTION_TIMING, EVENT_MANIPULATION, ACTION_ORDER, "
        "ACTION_STATEMENT FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = DATABASE()"));
    while (g.next())
        out.insert(QStringLiteral("trigger ") + g.value(0).toString(),
                   QStringList{g.value(1).toString(), g.value(2).toString(), g.value(3).toString(),
                               g.value(4).toString(), g.value(5).toString()}
                       .join(u'|'));
    return out;
}

// The first line where the upgraded text and the new one part.
QString firstDifference(const QString& upgraded, const QString& fresh) {
    const QStringList a = upgraded.split(u'\n'), b = fresh.split(u'\n');
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i)
        if (a.value(i) != b.value(i))
            return QStringLiteral("line %1\n upgraded: %2\n new:      %3")
                .arg(i + 1)
                .arg(a.value(i), b.value(i));
    return {};
}

} // namespace

class TstSchemaUpgrade : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void splitsLikeTheClient() {
        const QStringList s =
            splitSqlStatements(QStringLiteral("-- a comment\n"
                                              "SELECT 1;\n"
                                              "SELECT 'a;b'\n  -- inside\n  , 2;\n"
                                              "DELIMITER ;;\n"
                                              "CREATE PROCEDURE p() BEGIN SELECT 1; SELECT 2; END;;\n"
                                              "DELIMITER ;\n"
                                              "SELECT 3;\n"));
        QCOMPARE(s, (QStringList{"SELECT 1", "SELECT 'a;b'\n  \n  , 2",
                                 "CREATE PROCEDURE p() BEGIN SELECT 1; SELECT 2; END", "SELECT 3"}));
    }

    // A database of the first release, upgraded, has the schema of a new database: every table
    // (columns, keys, row format), every routine and every trigger; its version is recorded step
    // by step, and a second run does nothing.
    void firstReleaseUpgradedEqualsTheSchema() {
        TestDb fresh(QStringLiteral("sv_nova"));
        TestDb old(QStringLiteral("sv_stara"), false);
        old.execFile(fixturePath(QStringLiteral("database/first-release/schema.sql")));
        old.execFile(fixturePath(QStringLiteral("database/first-release/routines.sql")));
        // Data of the first release survives the upgrade.
        old.execSql(QStringLiteral("INSERT INTO fakt (CFAKT, ZAOK) VALUES ('240100001', 100)"));
        old.execSql(
            QStringLiteral("INSERT INTO saldo_b (VS, DATUM, D) VALUES ('240100001', '2024-01-05', 40)"));

        SchemaUpgrade upgrade(old.db());
        QCOMPARE(upgrade.databaseVersion(), 0);
        QVERIFY(upgrade.programVersion() >= 1);
        QStringList ran;
        upgrade.run([&](const SchemaStep& s) { ran.append(s.name); });
        QCOMPARE(ran.size(), schemaSteps().size());
        QCOMPARE(upgrade.databaseVersion(), upgrade.programVersion());
        QCOMPARE(SchemaUpgrade(fresh.db()).databaseVersion(), upgrade.programVersion());
        QCOMPARE(old.db().scalar(QStringLiteral("SELECT COUNT(*) FROM schema_verze")).toInt(),
                 schemaSteps().size());

        const QMap<QString, QString> want = schemaOf(fresh.db());
        const QMap<QString, QString> got = schemaOf(old.db());
        QCOMPARE(got.keys(), want.keys());
        for (auto it = want.begin(); it != want.end(); ++it)
            QVERIFY2(got.value(it.key()) == it.value(),
                     qPrintable(it.key() + u'\n' + firstDifference(got.value(it.key()), it.value())));
        QCOMPARE(old.db()
                     .scalar(QStringLiteral("SELECT CONCAT(UHRADA) FROM fakt WHERE CFAKT = '240100001'"))
                     .toString(),
                 QStringLiteral("40.00"));

        ran.clear();
        upgrade.run([&](const SchemaStep& s) { ran.append(s.name); });
        QVERIFY(ran.isEmpty());
    }

    // Every step run again over its own result completes without error (a step stopped midway
    // is completed by the next start).
    void stepsRunTwice() {
        TestDb old(QStringLiteral("sv_dvakrat"), false);
        old.execFile(fixturePath(QStringLiteral("database/first-release/schema.sql")));
        for (const SchemaStep& step : schemaSteps())
            for (int round = 0; round < 2; ++round)
                for (const QString& statement : splitSqlStatements(step.sql))
                    old.db().exec(statement);
    }

    // A failing step stops the upgrade naming itself; the steps before it stay recorded, it
    // does not, and the database keeps working.
    void failingStepStops() {
        TestDb t(QStringLiteral("sv_chyba"));
        const int have = SchemaUpgrade(t.db()).databaseVersion();
        QList<SchemaStep> steps = schemaSteps();
        steps.append({have + 1, QStringLiteral("901_dobry"),
                      QStringLiteral("CREATE TABLE IF NOT EXISTS t901 (a INT PRIMARY KEY);")});
        steps.append({have + 2, QStringLiteral("902_spatny"),
                      QStringLiteral("ALTER TABLE neni_zde ADD COLUMN b INT;")});
        steps.append({have + 3, QStringLiteral("903_dalsi"),
                      QStringLiteral("CREATE TABLE t903 (a INT PRIMARY KEY);")});
        SchemaUpgrade upgrade(t.db(), steps);
        const QString text = refusalOf([&] { upgrade.run(); });
        QVERIFY2(text.contains(QStringLiteral("902_spatny")) && text.contains(QStringLiteral("neni_zde")),
                 qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("verzi %1").arg(have + 1)), qPrintable(text));
        QCOMPARE(upgrade.databaseVersion(), have + 1);
        QCOMPARE(
            t.db()
                .scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = "
                                       "DATABASE() AND TABLE_NAME = 't903'"))
                .toInt(),
            0);
    }

    // What the start tells: a newer database, other workstations connected.
    void refusals() {
        TestDb t(QStringLiteral("sv_odmitnuti"));
        t.execSql(QStringLiteral("INSERT INTO schema_verze (verze, krok) VALUES (999, '999_budouci')"));
        SchemaUpgrade upgrade(t.db());
        QCOMPARE(upgrade.databaseVersion(), 999);
        QVERIFY(upgrade.databaseVersion() > upgrade.programVersion());
        QCOMPARE(
            SchemaUpgrade::newerDatabaseText(999, 2),
            QStringLiteral("Databáze má novější verzi (999) než tento program (2).\rNainstalujte novou verzi "
                           "programu. Program bude ukončen."));
        QCOMPARE(upgrade.otherConnections(), 0);
        {
            Db other(t.newConnection(QStringLiteral("jine_pc")));
            other.scalar(QStringLiteral("SELECT 1"));
            QCOMPARE(upgrade.otherConnections(), 1);
            other.connection().close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("jine_pc"));
        QCOMPARE(SchemaUpgrade(t.db()).databaseVersion(), 999);
        TestDb empty(QStringLiteral("sv_prazdna"), false);
        QCOMPARE(SchemaUpgrade(empty.db()).databaseVersion(), -1);
    }

    // "Záloha databáze": mariadb-dump into the program folder, loaded back equal; a stopped
    // backup leaves no file. The password is on no command line.
    void backupRestores() {
        TestDb t(QStringLiteral("sv_zaloha"));
        t.execSql(QStringLiteral(
            "INSERT INTO fakt (CFAKT, ZAOK, ODB1) VALUES ('240100002', 250, 'Plátce \\\"Ž\\\"')"));
        QTemporaryDir folder;
        const DatabaseBackup backup(t.settings(), folder.path());
        const QDateTime at(QDate(2027, 1, 4), QTime(18, 30, 5));
        QCOMPARE(QFileInfo(backup.fileFor(at)).fileName(),
                 QStringLiteral("zaloha_%1_20270104_183005.sql").arg(t.name()));

        const Result<QString> stopped = DatabaseBackup(backup).run(at, [](qint64) { return false; });
        QVERIFY(!stopped);
        QVERIFY2(stopped.error().contains(QStringLiteral("přerušena")), qPrintable(stopped.error()));
        QVERIFY(QDir(folder.path()).entryList(QDir::Files).isEmpty());

        int calls = 0;
        const Result<QString> written = DatabaseBackup(backup).run(at, [&](qint64) { return ++calls > 0; });
        QVERIFY2(written, qPrintable(written.error()));
        QCOMPARE(*written, backup.fileFor(at));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{QFileInfo(*written).fileName()});
        QFile f(*written);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray dump = f.readAll();
        QVERIFY(dump.contains("CREATE TABLE `obj`"));
        QVERIFY(dump.contains("TRIGGER"));
        QVERIFY(!dump.contains(t.settings().password.toUtf8()));

        TestDb restored(QStringLiteral("sv_obnova"), false);
        restored.execFile(*written);
        for (const QString& table :
             {QStringLiteral("fakt"), QStringLiteral("saldo_b"), QStringLiteral("schema_verze")}) {
            const QString sum = QStringLiteral("CHECKSUM TABLE ") + table;
            QSqlQuery a = t.db().exec(sum), b = restored.db().exec(sum);
            QVERIFY(a.next() && b.next());
            QCOMPARE(b.value(1), a.value(1));
        }
        QCOMPARE(schemaOf(restored.db()), schemaOf(t.db()));

        // A server that cannot be reached: the reason, and no file.
        ConnectionSettings off = t.settings();
        off.host = QStringLiteral("127.0.0.2");
        const Result<QString> failed = DatabaseBackup(off, folder.path()).run(at.addSecs(1));
        QVERIFY(!failed);
        QVERIFY2(failed.error().startsWith(QStringLiteral("Zálohu databáze se nepodařilo vytvořit")),
                 qPrintable(failed.error()));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TstSchemaUpgrade)
#include "tst_schemaupgrade.moc"
