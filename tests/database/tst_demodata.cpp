// The demo-data generator: its output loads after the schema and is consistent with the rules
// the programs and the server apply to real data.
#include "TestDb.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray generate(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(DORVA_BIN_DIR "/dorva_demodata"), args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        qFatal("dorva_demodata failed: %s", p.readAllStandardError().constData());
    return p.readAllStandardOutput();
}

} // namespace

class TstDemoData : public QObject {
    Q_OBJECT
    TestDb t{QStringLiteral("demodata")};
    QTemporaryDir dir;

    int count(const QString& sql) { return t.db().scalar(sql).toInt(); }
    QString checksum(const QString& sql) {
        QSqlQuery q = t.db().exec(sql);
        QCryptographicHash h(QCryptographicHash::Sha1);
        while (q.next())
            h.addData(q.value(0).toString().toUtf8());
        return QString::fromLatin1(h.result().toHex());
    }

private Q_SLOTS:
    void initTestCase() {
        const QStringList args = {"--orders", "1500",         "--years", "2023-2025",      "--seed",
                                  "3",        "--focus-year", "2024",    "--focus-orders", "700"};
        const QByteArray sql = generate(args);
        QCOMPARE(generate(args), sql); // deterministic
        QVERIFY(generate({"--orders", "1500", "--years", "2023-2025", "--seed", "4"}) != sql);
        const QString path = dir.filePath("demo.sql");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(sql);
        f.close();
        t.execFile(path);
    }

    // Loaded from files by LOAD DATA, the same arguments give the same rows as the INSERTs.
    void loadFilesGiveTheSameRows() {
        TestDb files{QStringLiteral("demodata_files")};
        QTemporaryDir folder;
        const QByteArray script =
            generate({"--orders", "1500", "--years", "2023-2025", "--seed", "3", "--focus-year", "2024",
                      "--focus-orders", "700", "--load-dir", folder.path()});
        QVERIFY(script.contains("LOAD DATA LOCAL INFILE"));
        QVERIFY(!script.contains("INSERT INTO obj "));
        const ConnectionSettings s = files.settings();
        QProcess client;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("MYSQL_PWD", s.password);
        client.setProcessEnvironment(e);
        client.start("mariadb", {"--no-defaults", "--local-infile=1", "-h", s.host, "-P", s.port, "-u",
                                 s.user, "--default-character-set=utf8mb4", files.name()});
        QVERIFY(client.waitForStarted());
        client.write(script);
        client.closeWriteChannel();
        QVERIFY(client.waitForFinished(120000));
        QCOMPARE(client.readAllStandardError(), QByteArray());
        QCOMPARE(client.exitCode(), 0);
        QSqlQuery tables =
            t.db().exec("SELECT table_name FROM information_schema.tables WHERE table_schema = "
                        "DATABASE() AND table_type = 'BASE TABLE' ORDER BY table_name");
        int compared = 0;
        while (tables.next()) {
            const QString table = tables.value(0).toString();
            if (table == QLatin1String("schema_verze"))
                continue; // the moment each database was made, not demo data
            const QString sql = "CHECKSUM TABLE " + sqlIdentifier(table);
            QSqlQuery a = t.db().exec(sql), b = files.db().exec(sql);
            QVERIFY(a.next() && b.next());
            QVERIFY2(a.value(1) == b.value(1), qPrintable(table));
            ++compared;
        }
        QVERIFY(compared > 10);
    }

    void ordersAndStops() {
        QCOMPARE(count("SELECT COUNT(*) FROM obj"), 1500);
        QCOMPARE(count("SELECT COUNT(*) FROM obj WHERE ROK = 2024"), 700);
        QCOMPARE(
            count("SELECT COUNT(*) FROM obj WHERE CISLOC <> ROK * 100000 + CISOBJ OR YEAR(DATUM) <> ROK"), 0);
        // Place summaries follow the stops: first place, and "n. place" lines joined by CR LF.
        QCOMPARE(
            count("SELECT COUNT(*) FROM obj o WHERE N_TXT <> (SELECT GROUP_CONCAT(CONCAT(PORADI, '. ', "
                  "N_MISTO) "
                  "ORDER BY PORADI SEPARATOR '\\r\\n') FROM obj_nakla n WHERE n.CISLOC = o.CISLOC) "
                  "OR V_TXT <> (SELECT GROUP_CONCAT(CONCAT(PORADI, '. ', V_MISTO) ORDER BY PORADI "
                  "SEPARATOR '\\r\\n') FROM obj_vykla v WHERE v.CISLOC = o.CISLOC) "
                  "OR N_MISTO <> (SELECT N_MISTO FROM obj_nakla n WHERE n.CISLOC = o.CISLOC AND PORADI = 1)"),
            0);
        QVERIFY(count("SELECT COUNT(*) FROM obj WHERE N_TXT LIKE '%\\r\\n2. %'") > 0);
        // Profit: PC x KURZP - NC x KURZ - PROVIZE, to whole hundreds.
        QCOMPARE(count("SELECT COUNT(*) FROM obj WHERE ZISK <> ROUND(PC * KURZP - NC * KURZ - PROVIZE, -2)"),
                 0);
        // Itemised selling prices add up to the order's price.
        QVERIFY(count("SELECT COUNT(*) FROM obj WHERE P_PCR = 'A'") > 0);
        QCOMPARE(count("SELECT COUNT(*) FROM obj o WHERE P_PCR = 'A' AND PC <> "
                       "(SELECT SUM(PCR) FROM obj_vykla v WHERE v.CISLOC = o.CISLOC)"),
                 0);
        QVERIFY(count("SELECT COUNT(*) FROM obj WHERE CISLOFAKT = 'N'") > 0);
        QVERIFY(count("SELECT COUNT(*) FROM obj WHERE CISLOFAKT = ''") > 0);
        // Czech texts arrive intact in Windows-1250.
        QCOMPARE(t.db()
                     .scalar("SELECT COUNT(*) FROM typzbozi WHERE POPIS = ?",
                             {QStringLiteral("léčiva - teplota 15-25 °C")})
                     .toInt(),
                 1);
    }

    void invoices() {
        // Every invoiced order is on its invoice, and every line's order carries its invoice.
        QCOMPARE(count("SELECT COUNT(*) FROM obj o WHERE CISLOFAKT NOT IN ('', 'N') AND NOT EXISTS "
                       "(SELECT 1 FROM fakt_rad r WHERE r.CFAKT = o.CISLOFAKT AND r.CISLOC = o.CISLOC)"),
                 0);
        QCOMPARE(count("SELECT COUNT(*) FROM fakt_rad r JOIN obj o ON o.CISLOC = r.CISLOC WHERE o.CISLOFAKT "
                       "<> r.CFAKT"),
                 0);
        QCOMPARE(
            count(
                "SELECT COUNT(*) FROM fakt WHERE CFAKT NOT LIKE CONCAT(RIGHT(YEAR(VYSTAVENI), 2), '01_____') "
                "OR ROKD <> YEAR(VYSTAVENI)"),
            0);
        // Lines and totals: VAT, rounding to whole units, the difference in HALERE.
        QCOMPARE(count("SELECT COUNT(*) FROM fakt_rad WHERE DPH <> ROUND(CENA * DAN / 100, 2) OR CELKEM <> "
                       "CENA + DPH"),
                 0);
        QCOMPARE(count("SELECT COUNT(*) FROM fakt f WHERE SUMA_FA <> (SELECT SUM(CELKEM) FROM fakt_rad r "
                       "WHERE r.CFAKT = f.CFAKT) "
                       "OR ZAOK <> ROUND(SUMA_FA) OR HALERE <> ZAOK - SUMA_FA"),
                 0);
        QVERIFY(count("SELECT COUNT(*) FROM fakt WHERE HALERE <> 0") > 0);
        QCOMPARE(
            count("SELECT COUNT(*) FROM fakt f WHERE SUMA_ZV <> 0 AND SUMA_DPHV <> ROUND(SUMA_ZV * 0.21, 2)"),
            0);
        QVERIFY(count("SELECT COUNT(*) FROM fakt WHERE MENA = 'EUR'") > 0);
        QCOMPARE(count("SELECT COUNT(DISTINCT MENA) FROM faktbu"), 2);
    }

    // The totals written with the data are those the server's rules give.
    void paidTotalsFollowTheRules() {
        const QString issued = "SELECT CONCAT(CFAKT, UHRADA, IFNULL(DATUMUHR, '-')) FROM fakt ORDER BY id";
        const QString received =
            "SELECT CONCAT(CISLOC, UHRADA, IFNULL(DATUMUHR, '-'), PRIKAZANO) FROM pri_fakt ORDER BY id";
        const QString before = checksum(issued), beforeReceived = checksum(received);
        t.db().exec("CALL prepocti_uhrady()");
        QCOMPARE(checksum(issued), before);
        QCOMPARE(checksum(received), beforeReceived);
        // Some of each kind: paid in full, partly, not at all; received invoices paid and ordered.
        QVERIFY(count("SELECT COUNT(*) FROM fakt WHERE UHRADA = ZAOK") > 0);
        QVERIFY(count("SELECT COUNT(*) FROM fakt WHERE UHRADA > 0 AND UHRADA < ZAOK") > 0);
        QVERIFY(count("SELECT COUNT(*) FROM fakt WHERE UHRADA = 0") > 0);
        QVERIFY(count("SELECT COUNT(*) FROM saldo_b WHERE VS LIKE '0%'") > 0);
        QVERIFY(count("SELECT COUNT(*) FROM pri_fakt WHERE UHRADA = NCSD") > 0);
        QVERIFY(count("SELECT COUNT(*) FROM pri_fakt WHERE PRIKAZANO > 0") > 0);
        QCOMPARE(count("SELECT COUNT(*) FROM pri_fakt p JOIN obj o ON o.CISLOC = p.CISLOC WHERE p.CFAKTVF <> "
                       "o.CISLOFAKT"),
                 0);
    }

    // New documents are numbered after the demo ones.
    void numberingContinues() {
        Db& db = t.db();
        const int lastOrder = count("SELECT MAX(CISOBJ) FROM obj WHERE ROK = 2024");
        const int lastInvoice =
            count("SELECT MAX(CAST(CFAKT AS UNSIGNED)) FROM fakt WHERE CFAKT LIKE '2401%'");
        db.exec("INSERT INTO cisdokl (ROK, TYPD, CISLO0, CISLOPC) VALUES (2024, 'OBJ', 1, 'DU')");
        QCOMPARE(db.scalar("SELECT @CisDo").toInt(), lastOrder + 1);
        db.exec("INSERT INTO cisdokl (ROK, TYPD, CISLO0, CISLOPC) VALUES (2024, 'FA', 240100001, 'DU')");
        QCOMPARE(db.scalar("SELECT @CisDo").toInt(), lastInvoice + 1);
    }
};

QTEST_GUILESS_MAIN(TstDemoData)
#include "tst_demodata.moc"
