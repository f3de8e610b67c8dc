// The server-side rules against a real MariaDB: order claims, document numbering, paid totals.
#include "InThreads.h"
#include "TestDb.h"

#include <QDate>
#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

#include <algorithm>

#include <functional>
#include <latch>
#include <mutex>
#include <set>
#include <vector>

namespace {

struct Claim {
    QString cisloOBJ, pc2;
    int pocet = -1;
};

// The calling pattern of the programs: parameters into session variables, CALL as plain text,
// then the three result variables.
Claim claimInvoice(Db& db, const QString& cfakt, const QString& pc) {
    db.exec(QStringLiteral("SET @a = ?, @b = ?"), {cfakt, pc});
    db.exec(QStringLiteral("CALL obj_zamkni(@a, @b)"));
    QSqlQuery q = db.exec(QStringLiteral("SELECT @cisloOBJ AS cisloOBJ, @PC2 AS PC2, @pocetOBJ AS pocetOBJ"));
    q.next();
    return {q.value(0).toString(), q.value(1).toString(), q.value(2).toInt()};
}

Claim claimPayer(Db& db, const QString& mena, int pId, const QString& pc) {
    db.exec(QStringLiteral("SET @a = ?, @b = ?, @c = ?"), {mena, pId, pc});
    db.exec(QStringLiteral("CALL obj_zamknio(@a, @b, @c)"));
    QSqlQuery q = db.exec(QStringLiteral("SELECT @cisloOBJ AS cisloOBJ, @PC2 AS PC2, @pocetOBJ AS pocetOBJ"));
    q.next();
    return {q.value(0).toString(), q.value(1).toString(), q.value(2).toInt()};
}

int allocate(Db& db, int rok, const QString& typd, int cislo0, const QString& pc = QStringLiteral("DU")) {
    db.exec(QStringLiteral("INSERT INTO cisdokl (ROK, TYPD, CISLO0, CISLOPC) VALUES (?, ?, ?, ?)"),
            {rok, typd, cislo0, pc});
    return db.scalar(QStringLiteral("SELECT @CisDo")).toInt();
}

} // namespace

class TstRoutines : public QObject {
    Q_OBJECT
    TestDb t{QStringLiteral("routines")};

    // Orders: invoice 230100001 (three orders, one already this workstation's), invoice
    // 230100002 (one held by A2), two "N" orders, and payer 7 / 8 orders not yet invoiced.
    void loadOrders() {
        t.db().exec(QStringLiteral("DELETE FROM obj"));
        t.db().exec(QStringLiteral(
            "INSERT INTO obj (ROK, CISOBJ, CISLOC, P_id, MENAP, P_PCR, CISLOFAKT, pcpracuje) VALUES "
            "(2023, 1, '202300001', 1, 'CZK', '',  '230100001', ''),"
            "(2023, 2, '202300002', 1, 'CZK', '',  '230100001', 'DU'),"
            "(2023, 3, '202300003', 1, 'CZK', '',  '230100001', ''),"
            "(2023, 4, '202300004', 1, 'CZK', '',  '230100002', ''),"
            "(2023, 5, '202300005', 1, 'CZK', '',  '230100002', 'A2'),"
            "(2023, 6, '202300006', 2, 'CZK', '',  'N', ''),"
            "(2023, 7, '202300007', 3, 'EUR', '',  'N', ''),"
            "(2024, 1, '202400001', 7, 'CZK', '',  '', ''),"
            "(2024, 2, '202400002', 7, 'CZK', '',  '', ''),"
            "(2024, 3, '202400003', 7, 'CZK', 'A', '', ''),"
            "(2024, 4, '202400004', 7, 'EUR', '',  '', 'A2'),"
            "(2024, 5, '202400005', 7, 'CZK', '',  '240100001', ''),"
            "(2024, 6, '202400006', 8, 'CZK', '',  '', '')"));
    }
    QString holders(const QString& where) {
        QSqlQuery q =
            t.db().exec(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(CISOBJ, ':', pcpracuje) ORDER BY CISLOC) "
                                       "FROM obj WHERE ") +
                        where);
        q.next();
        return q.value(0).toString();
    }
    QString paid(const QString& table, const QString& where) {
        QSqlQuery q = t.db().exec(
            QStringLiteral("SELECT CONCAT(UHRADA, '/', IFNULL(DATUMUHR, '-')") +
            (table == QLatin1String("pri_fakt") ? QStringLiteral(", '/', PRIKAZANO") : QString()) +
            QStringLiteral(") FROM ") + table + QStringLiteral(" WHERE ") + where);
        return q.next() ? q.value(0).toString() : QStringLiteral("(none)");
    }

private Q_SLOTS:
    void claimInvoice_data() {
        QTest::addColumn<QString>("cfakt");
        QTest::addColumn<QString>("cisloOBJ");
        QTest::addColumn<QString>("pc2");
        QTest::addColumn<int>("pocet");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("others");
        QTest::newRow("free and own") << QString("230100001") << QString("") << QString("") << 3
                                      << QString("1:DU,2:DU,3:DU") << QString("4:,5:A2,6:,7:");
        QTest::newRow("one held elsewhere") << QString("230100002") << QString("202300005") << QString("A2")
                                            << 2 << QString("4:,5:A2") << QString("1:,2:DU,3:,6:,7:");
        QTest::newRow("not to be invoiced") << QString("N") << QString("") << QString("") << 2
                                            << QString("6:DU,7:DU") << QString("1:,2:DU,3:,4:,5:A2");
        QTest::newRow("unknown invoice") << QString("999") << QString("") << QString("") << 0 << QString("")
                                         << QString("1:,2:DU,3:,4:,5:A2,6:,7:");
    }
    void claimInvoice() {
        QFETCH(QString, cfakt);
        QFETCH(QString, cisloOBJ);
        QFETCH(QString, pc2);
        QFETCH(int, pocet);
        QFETCH(QString, after);
        QFETCH(QString, others);
        loadOrders();
        const Claim c = ::claimInvoice(t.db(), cfakt, QStringLiteral("DU"));
        QCOMPARE(c.cisloOBJ, cisloOBJ);
        QCOMPARE(c.pc2, pc2);
        QCOMPARE(c.pocet, pocet);
        QCOMPARE(holders(QStringLiteral("CISLOFAKT = '") + cfakt + QStringLiteral("'")), after);
        QCOMPARE(holders(QStringLiteral("ROK = 2023 AND CISLOFAKT <> '") + cfakt + QStringLiteral("'")),
                 others);
    }

    void claimPayer() {
        loadOrders();
        // Concerned: payer 7, CZK, not invoiced, not itemised; the EUR order held by A2 is not.
        Claim c = ::claimPayer(t.db(), QStringLiteral("CZK"), 7, QStringLiteral("DU"));
        QCOMPARE(c.cisloOBJ, QString());
        QCOMPARE(c.pocet, 2);
        QCOMPARE(holders(QStringLiteral("ROK = 2024")), QStringLiteral("1:DU,2:DU,3:,4:A2,5:,6:"));

        // A concerned order held by another workstation: refused, nothing more claimed.
        loadOrders();
        t.db().exec(QStringLiteral("UPDATE obj SET pcpracuje = 'B7' WHERE CISLOC = '202400002'"));
        c = ::claimPayer(t.db(), QStringLiteral("CZK"), 7, QStringLiteral("DU"));
        QCOMPARE(c.cisloOBJ, QStringLiteral("202400002"));
        QCOMPARE(c.pc2, QStringLiteral("B7"));
        QCOMPARE(c.pocet, 2);
        QCOMPARE(holders(QStringLiteral("ROK = 2024")), QStringLiteral("1:,2:B7,3:,4:A2,5:,6:"));

        c = ::claimPayer(t.db(), QStringLiteral("EUR"), 8, QStringLiteral("DU"));
        QCOMPARE(c.cisloOBJ, QString());
        QCOMPARE(c.pocet, 0);
    }

    // Sixteen workstations claim the same orders at one moment, as the programs do (the call run
    // again when it loses to a concurrent one): one gets all, every other is refused naming it.
    void claimRace_data() {
        QTest::addColumn<bool>("payer");
        QTest::newRow("obj_zamkni") << false;
        QTest::newRow("obj_zamknio") << true;
    }
    void claimRace() {
        QFETCH(bool, payer);
        const QString where =
            payer ? QStringLiteral(
                        "ROK = 2024 AND P_id = 7 AND MENAP = 'CZK' AND P_PCR = '' AND CISLOFAKT = ''")
                  : QStringLiteral("CISLOFAKT = '230100001'");
        const int n = 16;
        for (int round = 0; round < 3; ++round) {
            loadOrders();
            t.db().exec(QStringLiteral("UPDATE obj SET pcpracuje = ''"));
            std::vector<Claim> results(n);
            const QStringList errors = inThreads(t, n, [&](Db& db, int i) {
                const QString pc = QStringLiteral("P%1").arg(i);
                results[i] = retryOnConflict(db, [&] {
                    return payer ? ::claimPayer(db, QStringLiteral("CZK"), 7, pc)
                                 : ::claimInvoice(db, QStringLiteral("230100001"), pc);
                });
            });
            QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
            const auto winners = std::count_if(results.begin(), results.end(),
                                               [](const Claim& c) { return c.cisloOBJ.isEmpty(); });
            QCOMPARE(int(winners), 1);
            const int winner = int(std::find_if(results.begin(), results.end(),
                                                [](const Claim& c) { return c.cisloOBJ.isEmpty(); }) -
                                   results.begin());
            const QString winCode = QStringLiteral("P%1").arg(winner);
            QCOMPARE(results[winner].pocet, payer ? 2 : 3);
            for (int i = 0; i < n; ++i)
                if (i != winner)
                    QCOMPARE(results[i].pc2, winCode);
            QCOMPARE(t.db()
                         .scalar(QStringLiteral("SELECT COUNT(*) FROM obj WHERE ") + where +
                                     QStringLiteral(" AND pcpracuje <> ?"),
                                 {winCode})
                         .toInt(),
                     0);
        }
    }

    // A claim never waits for orders that a running transaction holds: it fails at once as a
    // conflict, claims nothing, and so a caller killed while its call waited cannot leave a claim
    // behind. Inside the caller's open transaction a claim is refused.
    void claimDecidedInsideTheCall() {
        loadOrders();
        Db b(t.newConnection(QStringLiteral("blocker")));
        b.exec(QStringLiteral("START TRANSACTION"));
        b.exec(QStringLiteral("SELECT id FROM obj WHERE CISLOFAKT = '230100001' FOR UPDATE"));

        // A client that is killed while its call is under way.
        const ConnectionSettings s = t.settings();
        QProcess client;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MYSQL_PWD"), s.password);
        client.setProcessEnvironment(env);
        client.start(QStringLiteral("mariadb"),
                     {QStringLiteral("--no-defaults"), QStringLiteral("-h"), s.host, QStringLiteral("-P"),
                      s.port, QStringLiteral("-u"), s.user, s.database, QStringLiteral("-e"),
                      QStringLiteral("CALL obj_zamkni('230100001', 'K1')")});
        QVERIFY(client.waitForStarted());
        QTest::qWait(1500);
        client.kill();
        client.waitForFinished();

        QElapsedTimer clock;
        clock.start();
        const DbError e = [&] {
            try {
                ::claimInvoice(t.db(), QStringLiteral("230100001"), QStringLiteral("DU"));
            } catch (const DbError& e) {
                return e;
            }
            return DbError(QStringLiteral("(no error)"));
        }();
        QVERIFY2(e.isConflict(), qPrintable(e.text()));
        QVERIFY(clock.elapsed() < 5000);
        QCOMPARE(t.db().scalar(QStringLiteral("SELECT @@in_transaction")).toInt(), 0);
        QCOMPARE(t.db().scalar(QStringLiteral("SELECT @@innodb_lock_wait_timeout")).toInt(),
                 b.scalar(QStringLiteral("SELECT @@innodb_lock_wait_timeout")).toInt());
        b.exec(QStringLiteral("COMMIT"));
        QCOMPARE(holders(QStringLiteral("CISLOFAKT = '230100001'")), QStringLiteral("1:,2:DU,3:"));
        b.connection().close();

        {
            Db::Transaction outer(t.db());
            t.db().exec(QStringLiteral("UPDATE obj SET pcpracuje = 'X' WHERE CISLOC = '202300004'"));
            QVERIFY_THROWS_EXCEPTION(
                DbError, ::claimInvoice(t.db(), QStringLiteral("230100001"), QStringLiteral("DU")));
            QCOMPARE(t.db().scalar(QStringLiteral("SELECT @@in_transaction")).toInt(), 1);
        }
        QCOMPARE(holders(QStringLiteral("CISLOFAKT = '230100002'")), QStringLiteral("4:,5:A2"));
        const Claim c = ::claimInvoice(t.db(), QStringLiteral("230100001"), QStringLiteral("DU"));
        QCOMPARE(c.cisloOBJ, QString());
        QCOMPARE(holders(QStringLiteral("CISLOFAKT = '230100001'")), QStringLiteral("1:DU,2:DU,3:DU"));
    }

    // The session's lock wait timeout is the same after a claim however it ends: here the
    // payer's orders are all free, but a release under way of another payer's order holds the
    // gap the claim's write needs, and the server ends the write with 1205, past every handler.
    // The call is left in its transaction (its caller rolls back), the timeout untouched.
    void claimKeepsLockWaitTimeout() {
        loadOrders();
        t.db().exec(QStringLiteral("UPDATE obj SET pcpracuje = IF(CISLOC = '202400006', 'R3', '')"));
        Db a(t.newConnection(QStringLiteral("releasing")));
        a.exec(QStringLiteral("START TRANSACTION"));
        a.exec(QStringLiteral("UPDATE obj SET pcpracuje = '' WHERE pcpracuje = 'R3'"));
        Db& b = t.db();
        // However the test ends, neither session keeps the orders locked for the tests after it.
        const auto cleanup = qScopeGuard([&] {
            b.exec(QStringLiteral("ROLLBACK"));
            b.exec(QStringLiteral("SET SESSION innodb_lock_wait_timeout = DEFAULT"));
            a.connection().close();
        });
        b.exec(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 7"));
        int code = 0;
        try {
            ::claimPayer(b, QStringLiteral("CZK"), 7, QStringLiteral("R9"));
        } catch (const DbError& e) {
            code = e.code();
        }
        QCOMPARE(code, 1205);
        QCOMPARE(b.scalar(QStringLiteral("SELECT @@innodb_lock_wait_timeout")).toInt(), 7);
        b.exec(QStringLiteral("ROLLBACK"));
        a.exec(QStringLiteral("COMMIT"));
        QCOMPARE(::claimPayer(b, QStringLiteral("CZK"), 7, QStringLiteral("R9")).pocet, 2);
        QCOMPARE(b.scalar(QStringLiteral("SELECT @@innodb_lock_wait_timeout")).toInt(), 7);
    }

    void numberingSeries() {
        Db& db = t.db();
        db.exec(QStringLiteral("DELETE FROM obj"));
        db.exec(QStringLiteral("DELETE FROM fakt"));
        // New series start at the first number...
        QCOMPARE(allocate(db, 2024, "FA", 240100001), 240100001);
        QCOMPARE(allocate(db, 2024, "FA", 240100001), 240100002);
        QCOMPARE(allocate(db, 2024, "OBJ", 1), 1);
        QCOMPARE(allocate(db, 2024, "OBJ", 1), 2);
        QCOMPARE(allocate(db, 2025, "OBJ", 1), 1); // every year its own series
        // ... or after documents that exist already (orders of the year, invoices of the series).
        db.exec(QStringLiteral("INSERT INTO obj (ROK, CISOBJ, CISLOC) VALUES (2021, 860, '202100860'), "
                               "(2022, 5, '202200005')"));
        db.exec(QStringLiteral("INSERT INTO fakt (CFAKT) VALUES ('230100222'), ('240100500'), ('2301')"));
        QCOMPARE(allocate(db, 2021, "OBJ", 1), 861);
        QCOMPARE(allocate(db, 2023, "FA", 230100001), 230100223);
        QCOMPARE(allocate(db, 2023, "OBJ", 1), 1);
        // The number is kept with the row, and a series row once made is only counted on.
        QCOMPARE(
            db.scalar(QStringLiteral("SELECT CISLO FROM cisdokl WHERE ROK = 2021 AND TYPD = 'OBJ'")).toInt(),
            861);
        QCOMPARE(allocate(db, 2024, "FA", 240100001), 240100003);
        // A number can never be stored twice.
        db.exec(
            QStringLiteral("UPDATE cisdokl_rada SET POSLEDNI = 240100001 WHERE ROK = 2024 AND TYPD = 'FA'"));
        QVERIFY_THROWS_EXCEPTION(DbError, allocate(db, 2024, "FA", 240100001));
        // The end of a series is an error, not a number of the next one.
        db.exec(QStringLiteral("UPDATE cisdokl_rada SET POSLEDNI = 99999 WHERE ROK = 2025 AND TYPD = 'OBJ'"));
        QVERIFY_THROWS_EXCEPTION(DbError, allocate(db, 2025, "OBJ", 1));
    }

    // Eight workstations number orders and invoices of one new year at once.
    void numberingConcurrent() {
        const int threads = 8, each = 30;
        std::mutex m;
        std::vector<int> fa, objs;
        const QStringList errors = inThreads(t, threads, [&](Db& db, int i) {
            for (int k = 0; k < each; ++k) {
                const bool invoice = (i + k) % 2 == 0;
                const int n = invoice ? allocate(db, 2030, "FA", 300100001, QStringLiteral("W%1").arg(i))
                                      : allocate(db, 2030, "OBJ", 1, QStringLiteral("W%1").arg(i));
                std::lock_guard<std::mutex> g(m);
                (invoice ? fa : objs).push_back(n);
            }
        });
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
        for (auto* v : {&fa, &objs}) {
            std::sort(v->begin(), v->end());
            QCOMPARE(std::set<int>(v->begin(), v->end()).size(), v->size());
        }
        QCOMPARE(int(fa.size() + objs.size()), threads * each);
        QCOMPARE(fa.front(), 300100001);
        QCOMPARE(fa.back(), 300100000 + int(fa.size()));
        QCOMPARE(objs.front(), 1);
        QCOMPARE(objs.back(), int(objs.size()));
    }

    // A number held in an open transaction makes only its own series wait.
    void numberingSeriesWaitApart() {
        Db& db = t.db();
        allocate(db, 2040, "OBJ", 1);
        allocate(db, 2040, "FA", 400100001);
        Db holder(t.newConnection(QStringLiteral("holder")));
        holder.exec(QStringLiteral("START TRANSACTION"));
        const int held = allocate(holder, 2040, "OBJ", 1);

        Db other(t.newConnection(QStringLiteral("other")));
        other.exec(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 2"));
        QCOMPARE(allocate(other, 2040, "FA", 400100001), 400100002);
        QCOMPARE(allocate(other, 2041, "OBJ", 1), 1); // a series made meanwhile
        QCOMPARE(allocate(other, 2041, "FA", 410100001), 410100001);
        QVERIFY_THROWS_EXCEPTION(DbError, allocate(other, 2040, "OBJ", 1)); // its own series waits
        holder.exec(QStringLiteral("COMMIT"));
        QCOMPARE(allocate(other, 2040, "OBJ", 1), held + 1);
        holder.connection().close();
        other.connection().close();
    }

    void paidIssuedInvoice() {
        Db& db = t.db();
        db.exec(
            QStringLiteral("INSERT INTO fakt (CFAKT, ZAOK) VALUES ('230100223', 1000), ('230100224', 500)"));
        const QString a = QStringLiteral("CFAKT = '230100223'"), b = QStringLiteral("CFAKT = '230100224'");
        QCOMPARE(paid("fakt", a), QStringLiteral("0.00/-"));

        // Typed by hand (nine digits) and imported (ten digits): both belong to the invoice;
        // a symbol that only ends in the same digits does not.
        db.exec(QStringLiteral("INSERT INTO saldo_b (VS, DATUM, D) VALUES ('230100223', '2024-02-01', 400), "
                               "('0230100223', '2024-02-10', 600), ('30100223', '2024-03-01', 7)"));
        QCOMPARE(paid("fakt", a), QStringLiteral("1000.00/2024-02-10"));
        QCOMPARE(
            db.scalar(QStringLiteral("SELECT COUNT(*) FROM fakt WHERE ZAOK = UHRADA AND CFAKT = '230100223'"))
                .toInt(),
            1);

        db.exec(QStringLiteral("UPDATE saldo_b SET D = 599.99 WHERE VS = '0230100223'"));
        QCOMPARE(paid("fakt", a), QStringLiteral("999.99/2024-02-10"));

        // Moving a payment to another invoice fixes both.
        db.exec(QStringLiteral("UPDATE saldo_b SET VS = '230100224' WHERE VS = '0230100223'"));
        QCOMPARE(paid("fakt", a), QStringLiteral("400.00/2024-02-01"));
        QCOMPARE(paid("fakt", b), QStringLiteral("599.99/2024-02-10"));

        // A refund is a negative payment.
        db.exec(
            QStringLiteral("INSERT INTO saldo_b (VS, DATUM, D) VALUES ('0230100224', '2024-02-20', -99.99)"));
        QCOMPARE(paid("fakt", b), QStringLiteral("500.00/2024-02-20"));

        db.exec(QStringLiteral("DELETE FROM saldo_b WHERE VS = '230100223'"));
        QCOMPARE(paid("fakt", a), QStringLiteral("0.00/-"));

        // An insert that could leave its row out without an error (it names the Id of a payment
        // already there) is refused, so that no payment is counted without its row; a new Id of
        // one's own is a payment like any other.
        const QString taken =
            db.scalar(QStringLiteral("SELECT MIN(Id) FROM saldo_b WHERE VS = '0230100224'")).toString();
        for (const QString& sql :
             {QStringLiteral("INSERT IGNORE INTO saldo_b (Id, VS, DATUM, D) VALUES (%1, '230100224', "
                             "'2024-04-01', 1)"),
              QStringLiteral(
                  "REPLACE INTO saldo_b (Id, VS, DATUM, D) VALUES (%1, '230100224', '2024-04-01', 1)"),
              QStringLiteral(
                  "INSERT INTO saldo_b (Id, VS, DATUM, D) VALUES (%1, '230100224', '2024-04-01', 1) "
                  "ON DUPLICATE KEY UPDATE D = 1")}) {
            QVERIFY_THROWS_EXCEPTION(DbError, db.exec(sql.arg(taken)));
            QCOMPARE(paid("fakt", b), QStringLiteral("500.00/2024-02-20"));
        }
        db.exec(QStringLiteral(
            "INSERT INTO saldo_b (Id, VS, DATUM, D) VALUES (9000, '230100223', '2024-04-01', 1)"));
        QCOMPARE(paid("fakt", a), QStringLiteral("1.00/2024-04-01"));
        db.exec(QStringLiteral("DELETE FROM saldo_b WHERE Id = 9000"));

        // An invoice rewritten from a stale working copy takes its totals from the payments.
        db.exec(QStringLiteral("DROP TABLE IF EXISTS tmpDUf"));
        db.exec(QStringLiteral("CREATE TABLE tmpDUf SELECT * FROM fakt WHERE CFAKT = '230100224'"));
        db.exec(QStringLiteral("UPDATE tmpDUf SET id = 0, UHRADA = 0, DATUMUHR = NULL"));
        db.exec(QStringLiteral("DELETE FROM fakt WHERE CFAKT = '230100224'"));
        db.exec(QStringLiteral("INSERT INTO fakt SELECT * FROM tmpDUf"));
        QCOMPARE(paid("fakt", b), QStringLiteral("500.00/2024-02-20"));
    }

    // Payments for one invoice entered at the same moment on several workstations all count.
    void paidConcurrent() {
        t.db().exec(QStringLiteral("INSERT INTO fakt (CFAKT, ZAOK) VALUES ('250100001', 80)"));
        const QStringList errors = inThreads(t, 4, [](Db& db, int i) {
            for (int k = 0; k < 20; ++k)
                db.exec(QStringLiteral("INSERT INTO saldo_b (VS, DATUM, D) VALUES (?, '2025-01-05', 1)"),
                        {i % 2 ? QStringLiteral("250100001") : QStringLiteral("0250100001")});
        });
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
        QCOMPARE(paid("fakt", "CFAKT = '250100001'"), QStringLiteral("80.00/2025-01-05"));
    }

    // Payments of one invoice booked on three workstations while a fourth deletes the latest ones:
    // no statement deadlocks, and the totals end as the payments left say.
    void paidInsertAndDeleteTogether() {
        Db& db = t.db();
        db.exec(QStringLiteral("INSERT INTO fakt (CFAKT, ZAOK) VALUES ('260100001', 1000)"));
        for (int k = 0; k < 40; ++k)
            db.exec(QStringLiteral("INSERT INTO saldo_b (VS, DATUM, D) VALUES ('260100001', ?, 1)"),
                    {QDate(2026, 1, 1).addDays(k)});
        const QStringList errors = inThreads(t, 4, [](Db& db, int i) {
            for (int k = 0; k < 150; ++k) {
                if (i > 0) {
                    db.exec(QStringLiteral("INSERT INTO saldo_b (VS, DATUM, D) VALUES (?, ?, 2.5)"),
                            {i == 1 ? QStringLiteral("260100001") : QStringLiteral("0260100001"),
                             QDate(2026, 3, 1).addDays((k * i) % 60)});
                } else {
                    const QVariant id = db.scalar(
                        QStringLiteral("SELECT Id FROM saldo_b WHERE VS IN ('260100001', '0260100001') "
                                       "ORDER BY DATUM DESC, Id LIMIT 1"));
                    if (id.isValid())
                        db.exec(QStringLiteral("DELETE FROM saldo_b WHERE Id = ?"), {id});
                }
            }
        });
        QVERIFY2(errors.isEmpty(),
                 qPrintable(QStringLiteral("%1 failures, first: ").arg(errors.size()) + errors.value(0)));
        QCOMPARE(paid("fakt", "CFAKT = '260100001'"),
                 db.scalar(QStringLiteral("SELECT CONCAT(IFNULL(SUM(D), 0), '/', IFNULL(MAX(DATUM), '-')) "
                                          "FROM saldo_b WHERE VS IN ('260100001', '0260100001')"))
                     .toString());
    }

    void paidReceivedInvoice() {
        Db& db = t.db();
        const QString a = QStringLiteral("CISLOC = '202400005'"), b = QStringLiteral("CISLOC = '202400006'");
        db.exec(QStringLiteral(
            "INSERT INTO pri_fakt (ROK, CISOBJ, CISLOC, CFAKT, NCSD) VALUES "
            "('2024', 5, '202400005', 'D-77', 10000), ('2024', 6, '202400006', 'D-78', 3000)"));
        // Ordered, not paid.
        db.exec(QStringLiteral("INSERT INTO saldo_prikaz (PORCIS, VS, CASTKA, PRIKAZCISLO) VALUES "
                               "(202400005, 'D-77', 6000, 1)"));
        QCOMPARE(paid("pri_fakt", a), QStringLiteral("0.00/-/6000.00"));
        // The statement import marks the order paid.
        db.exec(QStringLiteral("UPDATE saldo_prikaz SET DATUMUHR = '2024-04-02' WHERE PORCIS = 202400005"));
        QCOMPARE(paid("pri_fakt", a), QStringLiteral("6000.00/2024-04-02/0.00"));
        // A supplier payment from a statement adds to it; one repeating the paid order does not.
        db.exec(QStringLiteral(
            "INSERT INTO saldo_b_dod (DATUM, CASTKAMD, VS, PORCIS) VALUES "
            "('2024-04-09', 4000, 'D-77', 202400005), ('2024-04-02', 6000, 'D-77', 202400005)"));
        QCOMPARE(paid("pri_fakt", a), QStringLiteral("10000.00/2024-04-09/0.00"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM pri_fakt WHERE NCSD = UHRADA")).toInt(), 1);

        // An item moved to another received invoice.
        db.exec(QStringLiteral("INSERT INTO saldo_prikaz (PORCIS, VS, CASTKA, PRIKAZCISLO) VALUES "
                               "(202400005, 'D-78', 3000, 2)"));
        db.exec(QStringLiteral("UPDATE saldo_prikaz SET PORCIS = 202400006 WHERE PRIKAZCISLO = 2"));
        QCOMPARE(paid("pri_fakt", a), QStringLiteral("10000.00/2024-04-09/0.00"));
        QCOMPARE(paid("pri_fakt", b), QStringLiteral("0.00/-/3000.00"));

        // Deleting a batch: the repeated supplier payment now counts on its own.
        db.exec(QStringLiteral("DELETE FROM saldo_prikaz WHERE PRIKAZCISLO = 1"));
        QCOMPARE(paid("pri_fakt", a), QStringLiteral("10000.00/2024-04-09/0.00"));
        db.exec(QStringLiteral("DELETE FROM saldo_b_dod WHERE CASTKAMD = 4000"));
        QCOMPARE(paid("pri_fakt", a), QStringLiteral("6000.00/2024-04-02/0.00"));

        // Rewritten from a working copy (delete + insert): the totals follow the payments.
        db.exec(QStringLiteral("DROP TABLE IF EXISTS tmpDUf"));
        db.exec(QStringLiteral("CREATE TABLE tmpDUf SELECT * FROM pri_fakt WHERE CISLOC = '202400006'"));
        db.exec(QStringLiteral("UPDATE tmpDUf SET id = 0, UHRADA = 0, PRIKAZANO = 0, CFAKT = 'D-78b'"));
        db.exec(QStringLiteral("DELETE FROM pri_fakt WHERE CISLOC = '202400006'"));
        db.exec(QStringLiteral("INSERT INTO pri_fakt SELECT * FROM tmpDUf"));
        QCOMPARE(paid("pri_fakt", b), QStringLiteral("0.00/-/3000.00"));
    }

    // Defaults the programs rely on when they leave columns out.
    void defaults() {
        Db& db = t.db();
        db.exec(QStringLiteral(
            "INSERT INTO saldo_vypis (CISLOVYPISU, VS, CASTKA) VALUES (12, '0230100223', 10)"));
        QSqlQuery q =
            db.exec(QStringLiteral("SELECT PORCIS, KURZ, zapsano IS NOT NULL, idPRIKAZU FROM saldo_vypis"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 0);
        QCOMPARE(q.value(1).toDouble(), 1.0);
        QCOMPARE(q.value(2).toInt(), 1);
        QCOMPARE(q.value(3).toInt(), 0);
        // A working copy made by CREATE TABLE ... SELECT keeps the defaults for partial inserts.
        db.exec(QStringLiteral("DROP TABLE IF EXISTS tmpDUo"));
        db.exec(QStringLiteral("CREATE TABLE tmpDUo SELECT * FROM obj LIMIT 0"));
        db.exec(QStringLiteral(
            "INSERT INTO tmpDUo (id, DATUM, MENA, MENAP, ROK) VALUES (0, NOW(), 'CZK', 'CZK', 2024)"));
        q = db.exec(QStringLiteral(
            "SELECT CONCAT(NC, '|', CISLOFAKT, '|', pcpracuje, '|', N_TXT, '|', KURZ) FROM tmpDUo"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("0.00||||1.000000"));
        // The stop display copies hold the stop number as text in ROK, empty on second lines.
        db.exec(QStringLiteral("DROP TABLE IF EXISTS tmpDUon2"));
        db.exec(QStringLiteral("CREATE TABLE tmpDUon2 LIKE obj_nakla"));
        db.exec(QStringLiteral(
            "INSERT INTO tmpDUon2 (N_MISTO, N_id, ROK, CISOBJ, OBJ_id) VALUES ('Brno', 0, '1', 1, 1), "
            "('sklad 3', 0, '', 1, 2)"));
        db.exec(QStringLiteral(
            "ALTER TABLE tmpDUon2 CHANGE COLUMN `id` `id` INT(11) NOT NULL FIRST, DROP PRIMARY KEY"));
    }
};

QTEST_GUILESS_MAIN(TstRoutines)
#include "tst_routines.moc"
