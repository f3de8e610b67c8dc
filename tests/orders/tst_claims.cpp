// Claims on orders against a real MariaDB: the one-order claim as one atomic step, the
// invoice-wide and payer-wide claims through the routines, and the releases.
#include "TestDb.h"
#include "common/Refusal.h"
#include "orders/Claims.h"

#include <QSqlQuery>
#include <QTest>

#include <barrier>
#include <optional>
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
