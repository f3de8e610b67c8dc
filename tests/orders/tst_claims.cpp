// Claims on orders against a real MariaDB: the one-order claim as one atomic step, the
// invoice-wide and payer-wide claims through the routines, and the releases.
#include "InThreads.h"
#include "TestDb.h"
#include "common/Refusal.h"
#include "orders/Claims.h"

#include <QScopeGuard>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// The refusal text of a claim, or nothing when it succeeded.
std::optional<QString> refusalOf(const std::function<void()>& claim) {
    try {
        claim();
    } catch (const Refusal& r) {
        return r.text();
    }
    return std::nullopt;
}

} // namespace

class TstClaims : public QObject {
    Q_OBJECT
    TestDb t{QStringLiteral("claims")};

    void loadOrders() {
        t.db().exec(QStringLiteral("DELETE FROM obj"));
        t.db().exec(QStringLiteral(
            "INSERT INTO obj (ROK, CISOBJ, CISLOC, P_id, MENAP, P_PCR, CISLOFAKT, pcpracuje) VALUES "
            "(2024, 1, '202400001', 7, 'CZK', '', '', ''),"
            "(2024, 2, '202400002', 7, 'CZK', '', '', 'A2'),"
            "(2024, 3, '202400003', 7, 'CZK', '', '', 'DU'),"
            "(2024, 4, '202400004', 1, 'CZK', '', 'N', ''),"
            "(2024, 5, '202400005', 1, 'CZK', '', 'N', ''),"
            "(2024, 6, '202400006', 1, 'CZK', '', '240100001', ''),"
            "(2024, 7, '202400007', 1, 'CZK', '', '240100001', 'A2'),"
            "(2024, 8, '202400008', 8, 'EUR', '', '', '')"));
    }
    QString holder(const QString& cisloc) {
        return t.db()
            .scalar(QStringLiteral("SELECT pcpracuje FROM obj WHERE cisloc = ?"), {cisloc})
            .toString();
    }
    QString holders() {
        return t.db()
            .scalar(QStringLiteral(
                "SELECT GROUP_CONCAT(CONCAT(CISOBJ, ':', pcpracuje) ORDER BY CISLOC) FROM obj"))
            .toString();
    }

private Q_SLOTS:
    void init() { loadOrders(); }

    void claimOrder_data() {
        QTest::addColumn<QString>("cisloc");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("after");
        QTest::newRow("free") << u"202400001"_s << u""_s << u"1:DU,2:A2,3:DU,4:,5:,6:,7:A2,8:"_s;
        QTest::newRow("held by A2") << u"202400002"_s << u"S dokladem pracuje jiné PC - A2"_s
                                    << u"1:,2:A2,3:DU,4:,5:,6:,7:A2,8:"_s;
        // Left from an interrupted run: the own code refuses too.
        QTest::newRow("own code") << u"202400003"_s << u"S dokladem pracuje jiné PC - DU"_s
                                  << u"1:,2:A2,3:DU,4:,5:,6:,7:A2,8:"_s;
        // "N" goes through the invoice-wide claim with "N" as the invoice number.
        QTest::newRow("marked N") << u"202400004"_s << u""_s << u"1:,2:A2,3:DU,4:DU,5:DU,6:,7:A2,8:"_s;
        // An invoice with an order held elsewhere: own claims (3) released as well.
        QTest::newRow("invoice held") << u"202400006"_s << u"S dokladem 202400007 pracuje jiné PC - A2"_s
                                      << u"1:,2:A2,3:,4:,5:,6:,7:A2,8:"_s;
        QTest::newRow("gone") << u"202499999"_s << u"Doklad 202499999 již neexistuje."_s
                              << u"1:,2:A2,3:DU,4:,5:,6:,7:A2,8:"_s;
    }
    void claimOrder() {
        QFETCH(QString, cisloc);
        QFETCH(QString, refusal);
        QFETCH(QString, after);
        Claims claims(t.db(), QStringLiteral("DU"));
        QCOMPARE(refusalOf([&] { claims.claimOrder(cisloc); }).value_or(QString()), refusal);
        QCOMPARE(holders(), after);
    }

    // The own code from an interrupted run stays refused until a release point frees it.
    void ownCodeUntilRelease() {
        Claims claims(t.db(), QStringLiteral("DU"));
        QVERIFY(refusalOf([&] { claims.claimOrder(QStringLiteral("202400003")); }));
        QVERIFY(refusalOf([&] { claims.claimOrder(QStringLiteral("202400003")); }));
        claims.releaseOrders();
        QVERIFY(!refusalOf([&] { claims.claimOrder(QStringLiteral("202400003")); }));
        QCOMPARE(holder(QStringLiteral("202400003")), QStringLiteral("DU"));
        // Another workstation is refused with this one's code.
        Claims a2(t.db(), QStringLiteral("A2"));
        QCOMPARE(*refusalOf([&] { a2.claimOrder(QStringLiteral("202400003")); }),
                 QStringLiteral("S dokladem pracuje jiné PC - DU"));
    }

    void claimInvoiceCounts() {
        Claims claims(t.db(), QStringLiteral("DU"));
        QCOMPARE(claims.claimInvoice(QStringLiteral("N")), 2);
        QCOMPARE(holder(QStringLiteral("202400004")), QStringLiteral("DU"));
        QCOMPARE(holder(QStringLiteral("202400005")), QStringLiteral("DU"));
    }

    void claimPayerOrders() {
        Claims claims(t.db(), QStringLiteral("DU"));
        // Payer 7 in CZK: order 2 is held by A2, so nothing is claimed and own claims go.
        QCOMPARE(*refusalOf([&] { claims.claimPayerOrders(QStringLiteral("CZK"), 7); }),
                 QStringLiteral("S dokladem 202400002 pracuje jiné PC - A2"));
        QCOMPARE(holders(), QStringLiteral("1:,2:A2,3:,4:,5:,6:,7:A2,8:"));
        QCOMPARE(*refusalOf([&] { claims.claimPayerOrders(QStringLiteral("CZK"), 8); }),
                 QStringLiteral("není co fakturovat. "));
        int n = 0;
        QVERIFY(!refusalOf([&] { n = claims.claimPayerOrders(QStringLiteral("EUR"), 8); }));
        QCOMPARE(n, 1);
        QCOMPARE(holder(QStringLiteral("202400008")), QStringLiteral("DU"));
    }

    void releases() {
        t.db().exec(QStringLiteral("INSERT INTO pri_fakt (CISLOC, PCPRACUJE) VALUES ('202400001', 'DU'), "
                                   "('202400002', 'A2')"));
        Claims claims(t.db(), QStringLiteral("DU"));
        {
            Claims::Release release(claims, true);
            claims.claimOrder(QStringLiteral("202400001"));
        }
        QCOMPARE(holders(), QStringLiteral("1:,2:A2,3:,4:,5:,6:,7:A2,8:"));
        QCOMPARE(t.db()
                     .scalar(QStringLiteral("SELECT GROUP_CONCAT(PCPRACUJE ORDER BY CISLOC) FROM pri_fakt"))
                     .toString(),
                 QStringLiteral(",A2"));
        // A scope left by an error releases just the same.
        try {
            Claims::Release release(claims);
            claims.claimOrder(QStringLiteral("202400001"));
            throw Refusal(QStringLiteral("x"));
        } catch (const Refusal&) {
        }
        QCOMPARE(holder(QStringLiteral("202400001")), QString());

        claims.unlockAll();
        QCOMPARE(holders(), QStringLiteral("1:,2:,3:,4:,5:,6:,7:,8:"));
        QCOMPARE(t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM pri_fakt WHERE PCPRACUJE <> ''")).toInt(),
                 1);
    }

    // Session A holds an order in a transaction still running (a release of workstation R3 under
    // way); R9 claims meanwhile. When that order is the payer's own, the claim's locking read
    // meets it; when it is another payer's, the read passes and only the write waits (for the
    // gap A's release locks in index pcpracuje), which the server ends with a lock wait timeout
    // that no handler of the routine sees. Either way R9 is refused with "jiné PC", its session
    // is as before (no transaction open, its lock wait timeout kept) and, once A is done, its
    // next claim works.
    // Each row with codes of its own: an index entry of an earlier row (not yet purged) between
    // the two codes would split the gap the release locks.
    void lockedByRunningTransaction_data() {
        QTest::addColumn<bool>("payer");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("holder");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<int>("claimed");
        const QString busy = u"S doklady právě pracuje jiné PC, zkuste to za chvíli znovu."_s;
        QTest::newRow("payer, another payer's order")
            << true << u"202400008"_s << u"R3"_s << u"R9"_s << busy << 3;
        QTest::newRow("payer, the payer's own order") << true << u"202400002"_s << u"S3"_s << u"S9"_s
                                                      << u"S dokladem 202400002 pracuje jiné PC - S3"_s << 3;
        QTest::newRow("invoice, another invoice's order")
            << false << u"202400001"_s << u"T3"_s << u"T9"_s << busy << 2;
    }
    void lockedByRunningTransaction() {
        QFETCH(bool, payer);
        QFETCH(QString, order);
        QFETCH(QString, holder);
        QFETCH(QString, code);
        QFETCH(QString, refusal);
        QFETCH(int, claimed);
        t.db().exec(u"UPDATE obj SET pcpracuje = IF(CISLOC = ?, ?, '')"_s, {order, holder});
        Db a(t.newConnection(u"session_a"_s));
        Db b(t.newConnection(u"session_b"_s));
        // Both sessions end with the test, however it ends: a transaction left open would hold
        // the orders for the tests after it.
        const auto close = qScopeGuard([&] {
            a.connection().close();
            b.connection().close();
        });
        b.exec(u"SET SESSION innodb_lock_wait_timeout = 7"_s);
        Claims claims(b, code);
        const auto claim = [&] {
            return payer ? claims.claimPayerOrders(u"CZK"_s, 7) : claims.claimInvoice(u"240100001"_s);
        };
        const auto held = [&] {
            return t.db().scalar(u"SELECT COUNT(*) FROM obj WHERE pcpracuje = ?"_s, {code}).toInt();
        };
        a.exec(u"START TRANSACTION"_s);
        a.exec(u"UPDATE obj SET pcpracuje = '' WHERE pcpracuje = ?"_s, {holder});
        QCOMPARE(refusalOf([&] { claim(); }).value_or(u"(claimed)"_s), refusal);
        QCOMPARE(b.scalar(u"SELECT @@in_transaction"_s).toInt(), 0);
        QCOMPARE(b.scalar(u"SELECT @@innodb_lock_wait_timeout"_s).toInt(), 7);
        QCOMPARE(held(), 0);
        a.exec(u"COMMIT"_s);
        int n = 0;
        QVERIFY(!refusalOf([&] { n = claim(); }));
        QCOMPARE(n, claimed);
        QCOMPARE(held(), claimed);
        QCOMPARE(b.scalar(u"SELECT @@innodb_lock_wait_timeout"_s).toInt(), 7);
    }

    // The one-order claim waits for a running transaction only as long as the session's lock
    // wait timeout allows, then refuses with "jiné PC" and leaves the session as it was.
    void oneOrderLockedByRunningTransaction() {
        Db a(t.newConnection(u"session_a"_s));
        Db b(t.newConnection(u"session_b"_s));
        const auto close = qScopeGuard([&] {
            a.connection().close();
            b.connection().close();
        });
        b.exec(u"SET SESSION innodb_lock_wait_timeout = 1"_s);
        a.exec(u"START TRANSACTION"_s);
        a.exec(u"UPDATE obj SET P_PCR = '' WHERE CISLOC = '202400001'"_s);
        Claims claims(b, u"R9"_s);
        QCOMPARE(refusalOf([&] { claims.claimOrder(u"202400001"_s); }).value_or(u"(claimed)"_s),
                 u"S doklady právě pracuje jiné PC, zkuste to za chvíli znovu."_s);
        QCOMPARE(b.scalar(u"SELECT @@in_transaction"_s).toInt(), 0);
        QCOMPARE(b.scalar(u"SELECT @@innodb_lock_wait_timeout"_s).toInt(), 1);
        a.exec(u"COMMIT"_s);
        QVERIFY(!refusalOf([&] { claims.claimOrder(u"202400001"_s); }));
        QCOMPARE(holder(u"202400001"_s), u"R9"_s);
    }

    // Six workstations claim and release the 60 invoices of six shared payers (two orders
    // each) and the payers' orders to invoice, all at once, each going through them ten times
    // in orders of its own. Every claim either holds all its orders alone or is refused; no
    // database error, no session left in a transaction or with a changed lock wait timeout,
    // nothing left claimed.
    void sixWorkstationsOverSharedPayers() {
        t.db().exec(u"DELETE FROM obj"_s);
        QStringList rows;
        int n = 0;
        for (int payer = 1; payer <= 6; ++payer) {
            for (int i = 0; i < 10; ++i)
                for (int k = 0; k < 2; ++k, ++n)
                    rows << u"(2024, %1, '%2', %3, 'CZK', '', '2401%4', '')"_s.arg(n + 1)
                                .arg(202400001 + n)
                                .arg(payer)
                                .arg(payer * 100 + i, 5, 10, QChar(u'0'));
            for (int k = 0; k < 3; ++k, ++n)
                rows << u"(2024, %1, '%2', %3, 'CZK', '', '', '')"_s.arg(n + 1).arg(202400001 + n).arg(payer);
        }
        t.db().exec(
            u"INSERT INTO obj (ROK, CISOBJ, CISLOC, P_id, MENAP, P_PCR, CISLOFAKT, pcpracuje) VALUES "_s +
            rows.join(u','));
        constexpr int kPasses = 10;
        std::mutex m;
        QStringList faults;
        int claims = 0, refusals = 0;
        std::atomic<int> done = 0;
        const QStringList errors = inThreads(t, 7, [&](Db& db, int w) {
            db.exec(u"SET SESSION innodb_lock_wait_timeout = 9"_s);
            if (w == 6) {
                // Meanwhile a release under way again and again, as at the workstations' own
                // releases: it holds the gap of index pcpracuje next to its code for a moment.
                while (done.load() < 6) {
                    db.exec(u"START TRANSACTION"_s);
                    db.exec(u"UPDATE obj SET pcpracuje = '' WHERE pcpracuje = 'R0'"_s);
                    QThread::msleep(5);
                    db.exec(u"COMMIT"_s);
                    QThread::msleep(5);
                }
                return;
            }
            const auto finished = qScopeGuard([&] { ++done; });
            const QString code = u"W%1"_s.arg(w + 1);
            Claims c(db, code);
            QList<int> order;
            std::mt19937 random{unsigned(w)};
            for (int pass = 0; pass < kPasses; ++pass) {
                QList<int> one;
                for (int i = 0; i < 60; ++i)
                    one << i;
                std::shuffle(one.begin(), one.end(), random);
                order += one;
            }
            for (int i : order) {
                const int payer = i / 10 + 1;
                const QString cfakt = u"2401%1"_s.arg(payer * 100 + i % 10, 5, 10, QChar(u'0'));
                // Every third step the payer's orders to invoice, else one invoice.
                const bool payerWide = i % 3 == 0;
                const std::optional<QString> refused = refusalOf([&] {
                    if (payerWide)
                        c.claimPayerOrders(u"CZK"_s, payer);
                    else
                        c.claimInvoice(cfakt);
                });
                const int others =
                    refused ? 0
                    : payerWide
                        ? db.scalar(
                                u"SELECT COUNT(*) FROM obj WHERE P_id = ? AND CISLOFAKT = '' AND pcpracuje <> ?"_s,
                                {payer, code})
                              .toInt()
                        : db.scalar(u"SELECT COUNT(*) FROM obj WHERE CISLOFAKT = ? AND pcpracuje <> ?"_s,
                                    {cfakt, code})
                              .toInt();
                c.releaseOrders();
                std::lock_guard<std::mutex> g(m);
                ++(refused ? refusals : claims);
                if (refused && !refused->contains(u"jiné PC"_s))
                    faults << code + u": "_s + *refused;
                if (others != 0)
                    faults << code + u" claimed "_s + (payerWide ? QString::number(payer) : cfakt) +
                                  u" but others hold %1"_s.arg(others);
            }
            if (db.scalar(u"SELECT @@in_transaction"_s).toInt() != 0 ||
                db.scalar(u"SELECT @@innodb_lock_wait_timeout"_s).toInt() != 9) {
                std::lock_guard<std::mutex> g(m);
                faults << code + u": session left changed"_s;
            }
        });
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        QCOMPARE(claims + refusals, 6 * 60 * kPasses);
        QVERIFY(claims > 0);
        QCOMPARE(t.db().scalar(u"SELECT COUNT(*) FROM obj WHERE pcpracuje <> ''"_s).toInt(), 0);
        qInfo("%d claims, %d refused", claims, refusals);
    }

    // "DU" and "A2" on connections of their own claim one free order at the same moment, many
    // times over: every round exactly one wins and the other is told the winner's code.
    void raceForOneOrder() {
        constexpr int rounds = 60;
        std::barrier sync(3);
        std::optional<QString> outcome[2];
        QString errors[2];
        auto worker = [&](int i, const QString& code) {
            // A connection belongs to the thread that opened it.
            Db db(t.newConnection(code));
            Claims claims(db, code);
            for (int r = 0; r < rounds; ++r) {
                sync.arrive_and_wait();
                try {
                    outcome[i] = refusalOf([&] { claims.claimOrder(QStringLiteral("202400001")); });
                } catch (const DbError& e) {
                    errors[i] = e.text();
                }
                sync.arrive_and_wait();
            }
            db.connection().close();
        };
        std::thread t1(worker, 0, QStringLiteral("DU"));
        std::thread t2(worker, 1, QStringLiteral("A2"));
        int wins[2] = {0, 0};
        bool allOk = true;
        for (int r = 0; r < rounds; ++r) {
            t.db().exec(QStringLiteral("UPDATE obj SET pcpracuje = '' WHERE cisloc = '202400001'"));
            sync.arrive_and_wait();
            sync.arrive_and_wait();
            const bool duWon = !outcome[0], a2Won = !outcome[1];
            const QString winner = holder(QStringLiteral("202400001"));
            if (duWon == a2Won || !errors[0].isEmpty() || !errors[1].isEmpty() ||
                winner != (duWon ? QStringLiteral("DU") : QStringLiteral("A2")) ||
                *outcome[duWon ? 1 : 0] != QStringLiteral("S dokladem pracuje jiné PC - ") + winner)
                allOk = false;
            ++wins[duWon ? 0 : 1];
        }
        t1.join();
        t2.join();
        QVERIFY2(allOk, "a round without exactly one winner");
        QCOMPARE(wins[0] + wins[1], rounds);
    }
};

QTEST_GUILESS_MAIN(TstClaims)
#include "tst_claims.moc"
