// The routines on a Galera cluster, raced from two nodes at once: numbering, claims and payments,
// each write run again when it loses a certification. Run by scripts/cluster-test.sh, which makes
// the cluster; without it (no DORVA_CLUSTER_PORT2) the test is skipped.
#include "InThreads.h"
#include "TestDb.h"

#include "common/WriteKey.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <functional>
#include <latch>
#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace {

struct Claim {
    QString cisloOBJ, pc2;
};

// Runs work(db, i) in n threads, the even ones on the first node, the odd ones on the second, all
// released at one moment. Returns the error texts.
QStringList onBothNodes(const TestDb& t, int n, const std::function<void(Db&, int)>& work) {
    return inThreads(
        n,
        [&](int i, const QString& name) {
            ConnectionSettings s = t.settings();
            if (i % 2)
                s.port = qEnvironmentVariable("DORVA_CLUSTER_PORT2");
            Db db(Db::open(s, name));
            // Start from everything the cluster has committed (the test's own setup included).
            db.exec(QStringLiteral("SET SESSION wsrep_sync_wait = 1"));
            db.scalar(QStringLiteral("SELECT COUNT(*) FROM obj"));
            db.exec(QStringLiteral("SET SESSION wsrep_sync_wait = 0"));
            return db;
        },
        work);
}

// retryOnConflict, counting the runs that lost.
template <typename Work> auto counted(Db& db, std::atomic<int>& lost, Work&& work) {
    bool again = false;
    return retryOnConflict(db, [&] {
        if (again)
            ++lost;
        again = true;
        return work();
    });
}

// The settings of a workstation on node `home` (1 to 3) whose LogON lists every node, its own
// first: on a lost node it goes on with the next one.
ConnectionSettings onNode(const TestDb& t, int home) {
    const QStringList ports = qEnvironmentVariable("DORVA_CLUSTER_PORTS").split(u',');
    ConnectionSettings s = t.settings();
    QStringList hosts;
    for (int k = 0; k < ports.size(); ++k)
        hosts.append(QStringLiteral("127.0.0.1:") + ports[(home - 1 + k) % ports.size()]);
    s.host = hosts.join(u',');
    return s;
}

bool exists(const QString& path) {
    return QFile::exists(path);
}

} // namespace

class TstCluster : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> t;

    // The second node, reading only after every change the cluster has committed is applied there.
    QVariant onSecondNode(const QString& sql) {
        ConnectionSettings s = t->settings();
        s.port = qEnvironmentVariable("DORVA_CLUSTER_PORT2");
        QVariant v;
        {
            Db db(Db::open(s, QStringLiteral("second")));
            db.exec(QStringLiteral("SET SESSION wsrep_sync_wait = 1"));
            v = db.scalar(sql);
            db.connection().close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("second"));
        return v;
    }

private Q_SLOTS:
    void initTestCase() {
        if (qEnvironmentVariableIsEmpty("DORVA_CLUSTER_PORT2"))
            QSKIP("no cluster (run by scripts/cluster-test.sh)");
        t = std::make_unique<TestDb>(QStringLiteral("cluster"));
        QCOMPARE(t->db().scalar(QStringLiteral("SELECT @@wsrep_on")).toInt(), 1);
        // The checks read what every node has committed.
        t->db().exec(QStringLiteral("SET SESSION wsrep_sync_wait = 1"));
    }

    // Eight workstations, four on each node, number orders and invoices of one new year, all of
    // them at the same moment, forty times over.
    void numbering() {
        const int threads = 8, each = 40;
        std::barrier round(threads);
        std::mutex m;
        std::vector<int> fa, objs;
        std::atomic<int> lost{0};
        const QStringList errors = onBothNodes(*t, threads, [&](Db& db, int i) {
            for (int k = 0; k < each; ++k) {
                round.arrive_and_wait(); // every workstation saves at the same moment
                const bool invoice = (i + k) % 2 == 0;
                const int n = counted(db, lost, [&] {
                    db.exec(QStringLiteral(
                                "INSERT INTO cisdokl (ROK, TYPD, CISLO0, CISLOPC) VALUES (?, ?, ?, ?)"),
                            {2031, invoice ? QStringLiteral("FA") : QStringLiteral("OBJ"),
                             invoice ? 310100001 : 1, QStringLiteral("W%1").arg(i)});
                    return db.scalar(QStringLiteral("SELECT @CisDo")).toInt();
                });
                std::lock_guard<std::mutex> g(m);
                (invoice ? fa : objs).push_back(n);
            }
        });
        qInfo("numbering: %d numbers, %d runs lost a certification and were run again", threads * each,
              lost.load());
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
        for (auto* v : {&fa, &objs}) {
            std::sort(v->begin(), v->end());
            QCOMPARE(std::set<int>(v->begin(), v->end()).size(), v->size());
        }
        QCOMPARE(int(fa.size() + objs.size()), threads * each);
        QCOMPARE(fa.front(), 310100001);
        QCOMPARE(fa.back(), 310100000 + int(fa.size()));
        QCOMPARE(objs.back(), int(objs.size()));
        QCOMPARE(
            onSecondNode(QStringLiteral("SELECT COUNT(DISTINCT TYPD, CISLO) FROM cisdokl WHERE ROK = 2031"))
                .toInt(),
            threads * each);
    }

    // Sixteen workstations, eight on each node, claim the orders of one invoice at one moment:
    // one gets them all, every other is refused naming it, none sees a database error.
    void claims() {
        const int n = 16;
        std::atomic<int> lost{0};
        for (int round = 0; round < 5; ++round) {
            t->db().exec(QStringLiteral("DELETE FROM obj"));
            t->db().exec(
                QStringLiteral("INSERT INTO obj (ROK, CISOBJ, CISLOC, CISLOFAKT) VALUES "
                               "(2031, 1, '203100001', '310100001'), (2031, 2, '203100002', '310100001'), "
                               "(2031, 3, '203100003', '310100001')"));
            std::vector<Claim> results(n);
            const QStringList errors = onBothNodes(*t, n, [&](Db& db, int i) {
                results[i] = counted(db, lost, [&] {
                    db.exec(QStringLiteral("SET @a = '310100001', @b = ?"), {QStringLiteral("P%1").arg(i)});
                    db.exec(QStringLiteral("CALL obj_zamkni(@a, @b)"));
                    QSqlQuery q = db.exec(QStringLiteral("SELECT @cisloOBJ, @PC2"));
                    q.next();
                    return Claim{q.value(0).toString(), q.value(1).toString()};
                });
            });
            QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
            const auto won = [](const Claim& c) { return c.cisloOBJ.isEmpty(); };
            QCOMPARE(int(std::count_if(results.begin(), results.end(), won)), 1);
            const QString winCode = QStringLiteral("P%1").arg(
                std::find_if(results.begin(), results.end(), won) - results.begin());
            for (const Claim& c : results)
                if (!c.cisloOBJ.isEmpty())
                    QCOMPARE(c.pc2, winCode);
            QCOMPARE(
                onSecondNode(QStringLiteral("SELECT GROUP_CONCAT(DISTINCT pcpracuje) FROM obj")).toString(),
                winCode);
        }
        qInfo("claims: 5 rounds of %d claimers, %d runs lost and were run again", n, lost.load());
    }

    // Payments of one invoice booked on both nodes at once: every one counts, on both nodes.
    void payments() {
        t->db().exec(QStringLiteral("INSERT INTO fakt (CFAKT, ZAOK) VALUES ('310100099', 160)"));
        std::atomic<int> lost{0};
        const QStringList errors = onBothNodes(*t, 4, [&](Db& db, int i) {
            for (int k = 0; k < 40; ++k)
                counted(db, lost, [&] {
                    db.exec(QStringLiteral("INSERT INTO saldo_b (VS, DATUM, D) VALUES (?, '2031-02-01', 1)"),
                            {i % 2 ? QStringLiteral("310100099") : QStringLiteral("0310100099")});
                    return 0;
                });
        });
        qInfo("payments: 160 payments, %d runs lost and were run again", lost.load());
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
        const QString uhrada = QStringLiteral("SELECT CONCAT(UHRADA) FROM fakt WHERE CFAKT = '310100099'");
        QCOMPARE(t->db().scalar(uhrada).toString(), QStringLiteral("160.00"));
        QCOMPARE(onSecondNode(uhrada).toString(), QStringLiteral("160.00"));
    }
    // A payment committed on node 2 whose answer is lost (2013): the workstation moves to node 1,
    // finds the payment there under its key and books nothing again.
    void repeatAfterLossOnAnotherNode() {
        const QStringList ports = qEnvironmentVariable("DORVA_CLUSTER_PORTS").split(u',');
        if (ports.size() < 3)
            QSKIP("needs the three nodes' ports");
        t->db().exec(QStringLiteral("INSERT INTO fakt (CFAKT, ZAOK) VALUES ('310100777', 10)"));
        {
            Db db(Db::open(onNode(*t, 2), QStringLiteral("moving")));
            QCOMPARE(db.connection().port(), ports[1].toInt());
            WriteKey key;
            int runs = 0;
            writeOnce(db, key, QStringLiteral("saldo_b"), [&] {
                ++runs;
                Db::Transaction tr(db);
                db.exec(QStringLiteral("INSERT INTO saldo_b (VS, DATUM, D, KLIC_ZAPISU) VALUES "
                                       "('310100777', '2031-03-01', 10, ?)"),
                        {key.text()});
                tr.commit();
                // The answer never reaches the workstation: its connection dies right after COMMIT.
                const QString id = db.scalar(QStringLiteral("SELECT CONNECTION_ID()")).toString();
                ConnectionSettings s = t->settings();
                s.port = ports[1];
                {
                    Db killer(Db::open(s, QStringLiteral("killer")));
                    killer.exec(QStringLiteral("KILL CONNECTION ") + id);
                    killer.connection().close();
                }
                QSqlDatabase::removeDatabase(QStringLiteral("killer"));
                db.exec(QStringLiteral("DO 1")); // not a plain read: never sent again
            });
            QCOMPARE(runs, 1);
            QVERIFY(key.foundWritten());
            QCOMPARE(db.connection().port(), ports[2].toInt()); // the next node of its list
            // Recorded again under the same key: nothing is booked twice.
            writeOnce(db, key, QStringLiteral("saldo_b"), [&] { ++runs; });
            QCOMPARE(runs, 1);
            db.connection().close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("moving"));
        QCOMPARE(t->db()
                     .scalar(QStringLiteral("SELECT CONCAT(UHRADA) FROM fakt WHERE CFAKT = '310100777'"))
                     .toString(),
                 QStringLiteral("10.00"));
        QCOMPARE(onSecondNode(QStringLiteral("SELECT COUNT(*) FROM saldo_b WHERE VS = '310100777'")).toInt(),
                 1);
    }

    // Run by scripts/cluster-test.sh while it kills one node (DORVA_CLUSTER_VICTIM) and recovers
    // it: six workstations, three on node 1 and three on node 2, each with every node in its host
    // list, number documents and book payments that carry a key of their own. A payment whose
    // connection broke off is looked up by its key (on whichever node the workstation is on
    // then) and only booked again when it is not there. Afterwards every node holds the same:
    // numbers unique and gapless, each key once, paid totals equal to their payments, equal
    // checksums of every table.
    void killPhase() {
        const QString control = qEnvironmentVariable("DORVA_CLUSTER_CONTROL");
        if (control.isEmpty())
            QSKIP("run by scripts/cluster-test.sh while a node is killed");
        const int victim = qEnvironmentVariableIntValue("DORVA_CLUSTER_VICTIM");
        t->db().exec(
            QStringLiteral("INSERT INTO fakt (CFAKT, ZAOK) VALUES ('320100001', 0), ('320100002', 0)"));
        const int threads = 6;
        std::mutex m;
        std::set<QString> booked;      // keys whose payment a workstation knows to be in
        std::map<int, qint64> longest; // per workstation, the longest wait for one action (ms)
        std::atomic<int> lostActions{0}, foundAfterLoss{0}, racing{0}, refusedTriggers{0};
        QDeadlineTimer cap(120000);
        const QStringList errors = inThreads(
            threads,
            [&](int i, const QString& name) {
                Db db(Db::open(onNode(*t, 1 + i % 2), name));
                db.exec(QStringLiteral("SET SESSION wsrep_sync_wait = 1"));
                db.scalar(QStringLiteral("SELECT COUNT(*) FROM fakt"));
                return db;
            },
            [&](Db& db, int i) {
                QElapsedTimer sinceRejoin;
                for (int k = 0;; ++k) {
                    if (k == 5 && racing++ == 0)
                        QFile(control + QStringLiteral("/racing")).open(QIODevice::WriteOnly);
                    if (!sinceRejoin.isValid() && exists(control + QStringLiteral("/rejoined")))
                        sinceRejoin.start();
                    if ((sinceRejoin.isValid() && sinceRejoin.elapsed() > 1500) || cap.hasExpired())
                        break;
                    const QString vs = k % 2 ? QStringLiteral("320100001") : QStringLiteral("320100002");
                    QElapsedTimer took;
                    took.start();
                    // The write as a window makes it: under its action's key (writeOnce), which
                    // after a broken connection is looked up on the node the workstation moved to.
                    WriteKey writeKey;
                    for (int attempt = 0;; ++attempt) {
                        try {
                            writeOnce(db, writeKey, QStringLiteral("saldo_b"), [&] {
                                retryOnConflict(db, [&] {
                                    Db::Transaction tr(db);
                                    db.exec(QStringLiteral("INSERT INTO cisdokl (ROK, TYPD, CISLO0, CISLOPC) "
                                                           "VALUES (2032, 'OBJ', 1, ?)"),
                                            {QStringLiteral("K%1").arg(i)});
                                    db.exec(QStringLiteral("INSERT INTO saldo_b (VS, DATUM, D, KLIC_ZAPISU) "
                                                           "VALUES (?, '2032-01-04', 1, ?)"),
                                            {vs, writeKey.text()});
                                    tr.commit();
                                    return 0;
                                });
                            });
                            if (writeKey.foundWritten())
                                ++foundAfterLoss;
                            break;
                        } catch (const DbError& e) {
                            // Told "not written" (or not known yet): the same action is tried again
                            // under its key; a run lost to a conflict is rolled back whole.
                            // While the cluster evicts the dead node, a retried write's causal
                            // wait can end in 1205: the user is told and repeats the action. Once
                            // in a while a node under this load also refuses a table's trigger as
                            // unparsable for one statement; that too is repeated, and counted.
                            const bool refusedTrigger =
                                e.serverText().contains(QLatin1String("has an error in its body"));
                            const bool again = e.isConnectionFailure() || e.isConflict() ||
                                               e.code() == 1205 || refusedTrigger ||
                                               e.text() == WriteKey::notWrittenText() ||
                                               e.text() == WriteKey::unknownText();
                            if (!again || attempt > 200 || cap.hasExpired())
                                throw;
                            if (refusedTrigger)
                                ++refusedTriggers;
                            if (attempt == 0 && e.kind() != DbError::Kind::Conflict)
                                ++lostActions;
                            QThread::msleep(100);
                        }
                    }
                    const QString key = writeKey.text();
                    QThread::msleep(20); // a workstation's pace, not a flood
                    std::lock_guard<std::mutex> g(m);
                    booked.insert(key);
                    longest[i] = std::max(longest[i], took.elapsed());
                }
            });
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
        QVERIFY(!cap.hasExpired());

        qint64 survivors = 0, moved = 0;
        for (const auto& [i, ms] : longest) {
            qint64& slot = 1 + i % 2 == victim ? moved : survivors;
            slot = std::max(slot, ms);
        }
        qInfo("kill of node %d: %d payments, %d actions lost their connection (%d of them found "
              "written), longest wait of the other nodes' workstations %lld ms%s",
              victim, int(booked.size()), lostActions.load(), foundAfterLoss.load(), survivors,
              victim == 2 ? qPrintable(QStringLiteral(", of the moved ones %1 ms").arg(moved)) : "");
        if (refusedTriggers > 0)
            qInfo("kill of node %d: %d statements refused a trigger as unparsable and were repeated", victim,
                  refusedTriggers.load());

        const QStringList ports = qEnvironmentVariable("DORVA_CLUSTER_PORTS").split(u',');
        QString reference;
        for (int n = 1; n <= int(ports.size()); ++n) {
            ConnectionSettings s = t->settings();
            s.port = ports[n - 1];
            const QString name = QStringLiteral("check%1").arg(n);
            {
                Db db(Db::open(s, name));
                db.exec(QStringLiteral("SET SESSION wsrep_sync_wait = 15"));
                // Each key once, and every payment a workstation was told of is there.
                QCOMPARE(
                    db.scalar(QStringLiteral("SELECT COUNT(*) - COUNT(DISTINCT KLIC_ZAPISU) FROM saldo_b "
                                             "WHERE DATUM = '2032-01-04'"))
                        .toInt(),
                    0);
                QVERIFY(db.scalar(QStringLiteral("SELECT COUNT(*) FROM saldo_b WHERE DATUM = '2032-01-04'"))
                            .toInt() >= int(booked.size()));
                // Numbers unique and gapless.
                QSqlQuery q = db.exec(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT CISLO), MIN(CISLO), "
                                                     "MAX(CISLO) FROM cisdokl WHERE ROK = 2032"));
                QVERIFY(q.next());
                QCOMPARE(q.value(1).toInt(), q.value(0).toInt());
                QCOMPARE(q.value(3).toInt() - q.value(2).toInt() + 1, q.value(0).toInt());
                // Paid totals equal their payments.
                QCOMPARE(
                    db.scalar(QStringLiteral(
                                  "SELECT COUNT(*) FROM fakt f WHERE f.UHRADA <> (SELECT COALESCE(SUM(D), 0) "
                                  "FROM saldo_b b WHERE LPAD(b.VS, 10, '0') = LPAD(f.CFAKT, 10, '0'))"))
                        .toInt(),
                    0);
                // The same rows on every node.
                QStringList sums;
                QSqlQuery tables = db.exec(QStringLiteral(
                    "SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() "
                    "AND TABLE_TYPE = 'BASE TABLE' ORDER BY TABLE_NAME"));
                QStringList names;
                while (tables.next())
                    names.append(tables.value(0).toString());
                for (const QString& table : names) {
                    QSqlQuery c = db.exec(QStringLiteral("CHECKSUM TABLE `") + table + u'`');
                    c.next();
                    sums.append(table + u'=' + c.value(1).toString());
                }
                if (n == 1)
                    reference = sums.join(u' ');
                else
                    QCOMPARE(sums.join(u' '), reference);
                db.connection().close();
            }
            QSqlDatabase::removeDatabase(name);
        }
    }
};

QTEST_GUILESS_MAIN(TstCluster)
#include "tst_cluster.moc"
