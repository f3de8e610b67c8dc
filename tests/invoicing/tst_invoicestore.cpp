#include "InThreads.h"
#include "TestSession.h"
#include "common/Db.h"
#include "common/Refusal.h"
#include "invoicing/InvoiceStore.h"
#include "orders/Claims.h"

#include <QSet>
#include <QSqlQuery>
#include <QTest>

#include <barrier>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

struct Fixture {
    explicit Fixture(const QString& name) : t(name) {
        t.db.execFile(fixturePath(u"invoicing/generate.sql"_s));
    }
    QString value(const QString& sql, const QVariantList& binds = {}) {
        return t.session.db.scalar(sql, binds).toString();
    }
    QString header(const QString& column) {
        return value(u"SELECT CAST("_s + column + u" AS CHAR) FROM "_s + store.tables().sqlTable(u"f"_s));
    }
    QStringList lines() {
        QStringList l;
        QSqlQuery q =
            t.session.db.select(u"SELECT CISLOC, OBJEDNAVKA, TEXT, CENA, DAN, DPH, CELKEM, CISLOZ FROM "_s +
                                store.tables().sqlTable(u"fr"_s) + u" ORDER BY CISLOC, id"_s);
        while (q.next()) {
            QStringList f;
            for (int c = 0; c < 8; ++c)
                f << q.value(c).toString();
            l << f.join(u'|');
        }
        return l;
    }
    // Issue date 14.6.2024, supply and due dates as prepared, the given rate.
    void issueIn2024(const QString& kurz) {
        store.setHeader(QDate(2024, 6, 1), QDate(2024, 6, 14), QDate(2024, 7, 14), kurz, u"OBJ-X"_s);
    }

    TestSession t;
    InvoiceStore store{t.session.db, t.session.cisloPC};
};

} // namespace

// Invoice generation against the database: the payer's orders of one currency as lines, VAT and
// totals in exact decimals, the write as one transaction with its number from the year's series.
class TstInvoiceStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void preparesPayerOrdersOfRowCurrency();
    void refusedOrders_data();
    void refusedOrders();
    void totalsRoundHalfAway_data();
    void totalsRoundHalfAway();
    void writesNumberedInvoice();
    void eurRecapitulationInCzk();
    void failedWriteLeavesNothing();
    void twoWorkstations();
    void workstationsAtTheSameMoment();
    void correctionKeepsNumberAndHistory();
    void fromOrderEditor();
    void readsWorkingInvoiceByColumn();
};

void TstInvoiceStore::preparesPayerOrdersOfRowCurrency() {
    Fixture f(u"invstore_prepare"_s);
    QCOMPARE(f.store.prepareForPayer(u"202400001"_s), 30);
    // Only the CZK orders of payer 1 that are not invoiced and not priced per stop.
    QCOMPARE(f.lines(), (QStringList{u"202400001|OBJ-1|Brno - Praha|1000|21|210|1210|0001"_s,
                                     u"202400002|OBJ-2|Ostrava - Žilina|0.33|21|0.07|0.4|0002"_s}));
    QCOMPARE(f.header(u"ICO"_s), u"27082440"_s);
    QCOMPARE(f.header(u"ODB1"_s), u"Žďárská logistika a.s."_s);
    QCOMPARE(f.header(u"ODB4"_s), u"Žďár nad Sázavou"_s);
    QCOMPARE(f.header(u"PLNENI"_s), u"2024-06-01"_s);
    QCOMPARE(f.header(u"EMAIL"_s), u"fakturace@zdarska.cz"_s);
    QCOMPARE(f.header(u"IBAN"_s), u"CZ6508000000192000145399"_s);
    QCOMPARE(f.header(u"MENA"_s), u"CZK"_s);
    QCOMPARE(f.header(u"DATEDIFF(SPLATNOST, VYSTAVENI)"_s), u"30"_s);
    QCOMPARE(f.header(u"VYSTAVENI"_s), f.value(u"SELECT CAST(CURDATE() AS CHAR)"_s));
    // The orders of the lines are claimed by this workstation, the others not.
    QCOMPARE(f.value(u"SELECT GROUP_CONCAT(CISLOC ORDER BY CISLOC) FROM obj WHERE pcpracuje = 'DU'"_s),
             u"202400001,202400002"_s);
    const InvoiceTotals t = f.store.recompute();
    QCOMPARE(t.sumaFa.toString(2), u"1210.40"_s);
    QCOMPARE(t.zaok.toString(2), u"1210.00"_s);
    QCOMPARE(t.halere.toString(2), u"-0.40"_s);
    QCOMPARE(f.header(u"HALERE"_s), u"-0.40"_s);
    // "dph 0": no VAT on any line.
    f.store.setVat(0);
    QCOMPARE(f.store.recompute().sumaFa.toString(2), u"1000.33"_s);
}

void TstInvoiceStore::refusedOrders_data() {
    QTest::addColumn<QString>("cisloc");
    QTest::addColumn<QString>("message");
    QTest::newRow("per-stop prices") << u"202400004"_s << u"Nelze. Použij generaci z dokladu. "_s;
    QTest::newRow("invoiced") << u"202400005"_s << u"Tento doklad je již vyfakturován. "_s;
}

void TstInvoiceStore::refusedOrders() {
    QFETCH(QString, cisloc);
    QFETCH(QString, message);
    Fixture f(u"invstore_refused"_s);
    try {
        f.store.prepareForPayer(cisloc);
        QFAIL("not refused");
    } catch (const Refusal& r) {
        QCOMPARE(r.text(), message);
    }
    QCOMPARE(f.value(u"SELECT COUNT(*) FROM obj WHERE pcpracuje <> ''"_s), u"0"_s);
}

void TstInvoiceStore::totalsRoundHalfAway_data() {
    QTest::addColumn<QString>("order"); // of payer 2 one line, of payer 1 two
    QTest::addColumn<QString>("cena");  // of every line
    QTest::addColumn<QString>("celkem");
    QTest::addColumn<QString>("zaok");
    QTest::addColumn<QString>("halere");
    const QString one = u"202400006"_s;
    QTest::newRow("1 210.40") << one << u"1000.33"_s << u"1210.40"_s << u"1210.00"_s << u"-0.40"_s;
    QTest::newRow("1 210.50") << one << u"1000.41"_s << u"1210.50"_s << u"1211.00"_s << u"0.50"_s;
    QTest::newRow("1 210.49") << one << u"1000.40"_s << u"1210.48"_s << u"1210.00"_s << u"-0.48"_s;
    // 0.50 at 21 % is 0.105: the VAT rounds to 0.11 (binary floating point would give 0.10).
    QTest::newRow("VAT half") << one << u"0.50"_s << u"0.61"_s << u"1.00"_s << u"0.39"_s;
    // Each line's VAT 143.745 would round to 143.75, 287.50 in all; the VAT of the rate is 21 % of
    // 1 369.00, 287.49, and the total follows it (not 1 656.50, due 1 657).
    QTest::newRow("VAT of the rate") << u"202400001"_s << u"684.50"_s << u"1656.49"_s << u"1656.00"_s
                                     << u"-0.49"_s;
}

void TstInvoiceStore::totalsRoundHalfAway() {
    QFETCH(QString, order);
    QFETCH(QString, cena);
    QFETCH(QString, celkem);
    QFETCH(QString, zaok);
    QFETCH(QString, halere);
    Fixture f(u"invstore_round"_s);
    f.store.prepareForPayer(order);
    f.t.session.db.exec(u"UPDATE "_s + f.store.tables().sqlTable(u"fr"_s) + u" SET CENA = ?"_s, {cena});
    f.store.setVat(21);
    const InvoiceTotals t = f.store.recompute();
    QCOMPARE(t.sumaFa.toString(2), celkem);
    QCOMPARE(t.zaok.toString(2), zaok);
    QCOMPARE(t.halere.toString(2), halere);
}

void TstInvoiceStore::writesNumberedInvoice() {
    Fixture f(u"invstore_write"_s);
    f.store.prepareForPayer(u"202400001"_s);
    f.store.recompute();
    f.issueIn2024(u"1"_s);
    // The clock of the test stands in 2024 too, but the number follows the issue date: an
    // earlier 2023 invoice of the fixture does not matter.
    QCOMPARE(f.store.writeNew(true), u"240100001"_s);
    QCOMPARE(
        f.value(
            u"SELECT CONCAT_WS('|', ICO, ROKD, CAST(SUMA_FA AS CHAR), CAST(ZAOK AS CHAR), "
            "CAST(HALERE AS CHAR), CAST(SUMA_ZV AS CHAR), CAST(SUMA_DPHV AS CHAR), CAST(SUMA_Z0 AS CHAR), "
            "OBJED) FROM fakt WHERE CFAKT = '240100001'"_s),
        u"27082440|2024|1210.40|1210.00|-0.40|1000.33|210.07|-0.40|OBJ-X"_s);
    QCOMPARE(
        f.value(u"SELECT GROUP_CONCAT(CISLOC ORDER BY CISLOC) FROM fakt_rad WHERE CFAKT = '240100001'"_s),
        u"202400001,202400002"_s);
    QCOMPARE(f.value(u"SELECT GROUP_CONCAT(CONCAT(CISLOC, ':', CISLOFAKT) ORDER BY CISLOC) FROM obj "
                     "WHERE CISLOC IN ('202400001', '202400002', '202400003', '202400006')"_s),
             u"202400001:240100001,202400002:240100001,202400003:,202400006:"_s);
    // The next invoice of the year takes the next number.
    f.store.prepareForPayer(u"202400006"_s);
    f.store.recompute();
    f.issueIn2024(u"1"_s);
    QCOMPARE(f.store.writeNew(true, 1), u"240100002"_s);
    // Moved to the payer chosen with "?".
    QCOMPARE(f.value(u"SELECT CONCAT_WS('|', P_id, P_ICO, P_ADRESA) FROM obj WHERE CISLOC = '202400006'"_s),
             u"1|27082440|Žďárská logistika a.s., Žďár nad Sázavou"_s);
}

void TstInvoiceStore::eurRecapitulationInCzk() {
    Fixture f(u"invstore_eur"_s);
    f.store.prepareForPayer(u"202400003"_s);
    QCOMPARE(f.header(u"KURZ"_s), u"24.900000"_s);
    f.store.recompute();
    f.issueIn2024(u"25,000"_s);
    const QString cfakt = f.store.writeNew(true);
    QCOMPARE(f.value(u"SELECT CONCAT_WS('|', MENA, CAST(SUMA_FA AS CHAR), CAST(SUMA_ZV AS CHAR), "
                     "CAST(SUMA_DPHV AS CHAR), CAST(KURZ AS CHAR)) FROM fakt WHERE CFAKT = ?"_s,
                     {cfakt}),
             u"EUR|1210.00|25000.00|5250.00|25.000000"_s);
    // The invoice's rate becomes the currency's rate.
    QCOMPARE(f.value(u"SELECT CAST(KURZ AS CHAR) FROM faktbu WHERE MENA = 'EUR'"_s), u"25.000000"_s);
    QCOMPARE(f.value(u"SELECT CAST(KURZ AS CHAR) FROM faktbu WHERE MENA = 'CZK'"_s), u"1.000000"_s);
}

// The last statement of the write fails: no invoice, no number used, no order marked, the working
// lines as they were; pressing the button again after the cause is gone writes the invoice under the first
// number.
void TstInvoiceStore::failedWriteLeavesNothing() {
    Fixture f(u"invstore_fail"_s);
    f.store.prepareForPayer(u"202400001"_s);
    f.store.recompute();
    f.issueIn2024(u"1"_s);
    const QStringList linesBefore = f.lines();
    QVERIFY(QSqlQuery(f.t.session.db.connection())
                .exec(u"CREATE TRIGGER obj_no_invoice BEFORE UPDATE ON obj FOR EACH ROW "
                      "BEGIN IF NEW.CISLOFAKT <> OLD.CISLOFAKT THEN "
                      "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused for the test'; END IF; END"_s));
    QVERIFY_THROWS_EXCEPTION(DbError, f.store.writeNew(true));
    QCOMPARE(f.value(u"SELECT COUNT(*) FROM fakt"_s), u"0"_s);
    QCOMPARE(f.value(u"SELECT COUNT(*) FROM fakt_rad"_s), u"0"_s);
    QCOMPARE(f.value(u"SELECT COUNT(*) FROM cisdokl WHERE TYPD = 'FA'"_s), u"0"_s);
    QCOMPARE(f.value(u"SELECT COUNT(*) FROM obj WHERE CISLOFAKT LIKE '24%'"_s), u"0"_s);
    QCOMPARE(f.value(u"SELECT CAST(KURZ AS CHAR) FROM faktbu WHERE MENA = 'CZK'"_s), u"1.000000"_s);
    QCOMPARE(f.header(u"CFAKT"_s), QString());
    // The working lines as they were, their "č. OBJ" included.
    QCOMPARE(f.lines(), linesBefore);
    QCOMPARE(f.store.lines().value(1).cisloz, u"0002"_s);
    QVERIFY(QSqlQuery(f.t.session.db.connection()).exec(u"DROP TRIGGER obj_no_invoice"_s));
    QCOMPARE(f.store.writeNew(true), u"240100001"_s);
    QCOMPARE(f.value(u"SELECT COUNT(*) FROM fakt_rad WHERE CFAKT = '240100001'"_s), u"2"_s);
}

// A second workstation cannot take the orders one is invoicing; invoices written one inside the
// other's open claim get distinct numbers and each order lands on one invoice.
void TstInvoiceStore::twoWorkstations() {
    Fixture f(u"invstore_two"_s);
    {
        Db other(f.t.db.newConnection(u"invstore_two_a2"_s));
        InvoiceStore a2(other, u"A2"_s);
        f.store.prepareForPayer(u"202400001"_s);
        try {
            a2.prepareForPayer(u"202400002"_s);
            QFAIL("the claimed orders were taken twice");
        } catch (const Refusal& r) {
            QVERIFY2(r.text().contains(u"pracuje jiné PC - DU"_s), qPrintable(r.text()));
        }
        a2.prepareForPayer(u"202400006"_s);
        f.store.recompute();
        a2.recompute();
        f.issueIn2024(u"1"_s);
        other.exec(u"UPDATE "_s + a2.tables().sqlTable(u"f"_s) + u" SET VYSTAVENI = '2024-06-14'"_s);
        const QString first = a2.writeNew(true);
        const QString second = f.store.writeNew(true);
        QCOMPARE(QSet<QString>({first, second}), QSet<QString>({u"240100001"_s, u"240100002"_s}));
    }
    QCOMPARE(f.value(u"SELECT COUNT(*) FROM fakt_rad"_s), u"3"_s);
    QCOMPARE(f.value(u"SELECT COUNT(DISTINCT CISLOC) FROM fakt_rad"_s), u"3"_s);
}

// Four workstations invoicing at the same moment, round after round: each an order of its own,
// and all of them one shared order. Every invoice number once and the series without a
// gap; a shared order claimed and invoiced by one workstation only; no order on two invoices.
void TstInvoiceStore::workstationsAtTheSameMoment() {
    Fixture f(u"invstore_race"_s);
    constexpr int kStations = 4;
    constexpr int kRounds = 5;
    // A multi-order invoice takes all of its payer's orders: workstation i has payer 100 + 10 i + r
    // of its own in round r, and payer 20 + r has the one order they all reach for in round r.
    const auto order = [](int payer) { return u"2024%1"_s.arg(payer, 5, 10, QChar(u'0')); };
    const auto own = [](int station, int round) { return 100 + 10 * station + round; };
    QStringList sql;
    const auto add = [&](int payer) {
        sql << u"INSERT INTO platce (id, ICO, ADR1, DNI) VALUES (%1, '%1000000', 'Plátce %1', 14)"_s.arg(
                   payer)
            << u"INSERT INTO obj (ROK, CISOBJ, CISLOC, DATUM, P_id, PC, MENAP, P_PCR, CISLOFAKT) VALUES "
               "(2024, %1, '%2', '2024-06-01', %1, 100.00, 'CZK', '', '')"_s.arg(payer)
                   .arg(order(payer));
    };
    for (int r = 0; r < kRounds; ++r) {
        add(20 + r);
        for (int i = 0; i < kStations; ++i)
            add(own(i, r));
    }
    f.t.db.execSql(sql.join(u";\n"_s) + u";"_s);

    std::barrier sync(kStations);
    std::mutex m;
    QStringList numbers;
    QStringList refusals;
    const QStringList errors = inThreads(f.t.db, kStations, [&](Db& db, int i) {
        InvoiceStore store(db, u"W%1"_s.arg(i + 1));
        const auto invoice = [&](const QString& cisloc, bool meet) {
            store.prepareForPayer(cisloc);
            store.recompute();
            store.setHeader(QDate(2024, 6, 1), QDate(2024, 6, 14), QDate(2024, 6, 28), u"1"_s, QString());
            if (meet)
                sync.arrive_and_wait();
            const QString cfakt = store.writeNew(true);
            Claims(db, store.tables().cisloPC()).releaseOrders();
            std::lock_guard<std::mutex> g(m);
            numbers << cfakt;
        };
        int r = 0;
        try {
            for (; r < kRounds; ++r) {
                sync.arrive_and_wait();
                try {
                    invoice(order(20 + r), false);
                } catch (const Refusal&) {
                    // Another workstation has it or has invoiced it already.
                }
                sync.arrive_and_wait();
                invoice(order(own(i, r)), true);
            }
        } catch (const Refusal& e) {
            std::lock_guard<std::mutex> g(m);
            refusals << e.text();
        } catch (...) {
            // The others must not wait for this one in the rounds to come.
            sync.arrive_and_drop();
            throw;
        }
        if (r < kRounds)
            sync.arrive_and_drop();
    });
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
    QVERIFY2(refusals.isEmpty(), qPrintable(refusals.join(u'\n')));

    QStringList expected;
    for (int n = 1; n <= numbers.size(); ++n)
        expected << QString::number(240100000 + n);
    numbers.sort();
    QCOMPARE(numbers, expected);
    QVERIFY(numbers.size() > kStations * kRounds);
    QCOMPARE(f.value(u"SELECT COUNT(*) FROM fakt"_s).toInt(), numbers.size());
    // Each order on one line of one invoice, and marked with that invoice's number.
    QCOMPARE(f.value(u"SELECT COUNT(*) - COUNT(DISTINCT CISLOC) FROM fakt_rad"_s), u"0"_s);
    QCOMPARE(f.value(u"SELECT COUNT(*) FROM fakt_rad r JOIN obj o ON o.CISLOC = r.CISLOC "
                     "WHERE o.CISLOFAKT = r.CFAKT"_s),
             f.value(u"SELECT COUNT(*) FROM fakt_rad"_s));
    QCOMPARE(f.value(u"SELECT COUNT(*) FROM obj WHERE P_id >= 100 AND CISLOFAKT = ''"_s), u"0"_s);
    QCOMPARE(f.value(u"SELECT COUNT(*) FROM obj WHERE pcpracuje <> ''"_s), u"0"_s);
}

// A line deleted in a correction: its order has no invoice number any more, the invoice keeps its
// number, and the version before is kept with the time and the workstation of the correction.
void TstInvoiceStore::correctionKeepsNumberAndHistory() {
    Fixture f(u"invstore_correct"_s);
    f.store.prepareForPayer(u"202400001"_s);
    f.store.recompute();
    f.issueIn2024(u"1"_s);
    const QString cfakt = f.store.writeNew(true);
    Claims(f.t.session.db, u"DU"_s).releaseOrders();

    QVERIFY(f.store.prepareCorrection(cfakt));
    QCOMPARE(f.lines().size(), 2);
    QCOMPARE(f.lines().value(1).section(u'|', 7), u"0002"_s);
    f.t.session.db.exec(u"DELETE FROM "_s + f.store.tables().sqlTable(u"fr"_s) +
                        u" WHERE CISLOC = '202400002'"_s);
    f.store.recompute();
    f.store.writeCorrection(true, 0, u"oprava ceny"_s);

    QCOMPARE(f.value(u"SELECT GROUP_CONCAT(CONCAT(CISLOC, ':', CISLOFAKT) ORDER BY CISLOC) FROM obj "
                     "WHERE CISLOC IN ('202400001', '202400002')"_s),
             u"202400001:240100001,202400002:"_s);
    QCOMPARE(f.value(u"SELECT CONCAT_WS('|', COUNT(*), MIN(CFAKT), CAST(MIN(ZAOK) AS CHAR)) FROM fakt"_s),
             u"1|240100001|1210.00"_s);
    QCOMPARE(f.value(u"SELECT GROUP_CONCAT(CISLOC) FROM fakt_rad WHERE CFAKT = ?"_s, {cfakt}),
             u"202400001"_s);
    QCOMPARE(
        f.value(u"SELECT CONCAT_WS('|', COUNT(*), MIN(CFAKT), CAST(MIN(SUMA_FA) AS CHAR), MIN(OPRAVIL_PC), "
                "MIN(DUVOD)) FROM fakt_puvodni"_s),
        u"1|240100001|1210.40|DU|oprava ceny"_s);
    QCOMPARE(f.value(u"SELECT GROUP_CONCAT(r.CISLOC ORDER BY r.CISLOC) FROM fakt_rad_puvodni r "
                     "JOIN fakt_puvodni h ON h.CFAKT = r.CFAKT AND h.OPRAVENO = r.OPRAVENO"_s),
             u"202400001,202400002"_s);
    QCOMPARE(f.value(u"SELECT COUNT(*) FROM cisdokl WHERE TYPD = 'FA'"_s), u"1"_s);
}

// "Vytvořit fakturu" of the editor, on the order as the editor holds it in its working tables
// (edits not yet saved included): per-stop prices give a line per unloading place; the date of
// supply from the unloading date text, the order's date with a warning when it is no date.
void TstInvoiceStore::fromOrderEditor() {
    Fixture f(u"invstore_editor"_s);
    f.t.db.execSql(u"INSERT INTO obj_vykla (CISLOC, CISOBJ, ROK, V_MISTO, PCR, PORADI) VALUES "
                   "('202400004', 4, '2024', 'Linz', 300.00, 2), ('202400004', 4, '2024', 'Wien', 500.00, 1);"
                   "UPDATE obj SET V_DATUM = 'po dohodě' WHERE CISLOC = '202400004';"
                   "UPDATE obj SET P_ICO = '' WHERE CISLOC = '202400006';"
                   "UPDATE obj SET P_id = 0 WHERE CISLOC = '202400002';"_s);
    const WorkingCopy& wc = f.store.tables();
    const auto openInEditor = [&](const QString& cisloc) {
        f.t.session.db.batch(wc.orderHeader(cisloc) + wc.unloadingStops(cisloc));
    };
    QString warning;
    openInEditor(u"202400004"_s);
    // A stop price edited in the editor and not yet saved is what gets invoiced.
    f.t.session.db.exec(u"UPDATE "_s + wc.sqlTable(u"ov"_s) + u" SET PCR = 350.00 WHERE V_MISTO = 'Linz'"_s);
    QCOMPARE(f.store.prepareForOrder(&warning), 30);
    QCOMPARE(warning, u"DUZP nastaveno na 4.6.2024"_s);
    QCOMPARE(f.lines(), (QStringList{u"202400004||Brno - Wien|500|21|105|605|0004"_s,
                                     u"202400004||Brno - Linz|350|21|73.5|423.5|0004"_s}));
    QCOMPARE(f.header(u"PLNENI"_s), u"2024-06-04"_s);

    warning.clear();
    openInEditor(u"202400001"_s);
    f.t.session.db.exec(u"UPDATE "_s + wc.sqlTable(u"o"_s) + u" SET V_DATUM = '15.6.2024', PC = 1100"_s);
    f.store.prepareForOrder(&warning);
    QVERIFY(warning.isEmpty());
    QCOMPARE(f.header(u"PLNENI"_s), u"2024-06-15"_s);
    QCOMPARE(f.header(u"OBJED"_s), u"OBJ-1"_s);
    QCOMPARE(f.lines(), QStringList{u"202400001||Brno - Praha|1100|21|231|1331|0001"_s});

    for (const auto& [cisloc, message] : {std::pair{u"202400005"_s, u"Tento doklad je již vyfakturován. "_s},
                                          std::pair{u"202400006"_s, u"Není zadáno IČO plátce"_s},
                                          std::pair{u"202400002"_s, u"Není zadán plátce"_s}}) {
        openInEditor(cisloc);
        try {
            f.store.prepareForOrder(&warning);
            QFAIL("not refused");
        } catch (const Refusal& r) {
            QCOMPARE(r.text(), message);
        }
    }
}

// Every field of the working header and lines comes from its own column: each column holds a
// value of its own, so a field read from a neighbour shows.
void TstInvoiceStore::readsWorkingInvoiceByColumn() {
    Fixture f(u"invstore_columns"_s);
    f.store.prepareForPayer(u"202400001"_s);
    const WorkingCopy& wc = f.store.tables();
    f.t.session.db.exec(
        u"UPDATE "_s + wc.sqlTable(u"f"_s) +
        u" SET CFAKT = 'cf', ICO = 'ico', DICO = 'dic', ODB1 = 'o1', ODB2 = 'o2', ODB3 = 'o3', "
        "ODBPSC = 'psc', ODB4 = 'o4', EMAIL = 'em', OBJED = 'ob', PLNENI = '2024-06-01', "
        "VYSTAVENI = '2024-06-02', SPLATNOST = '2024-06-03', MENA = 'EUR', KURZ = 24.5, "
        "UCET = 'uc', IBAN = 'ib', SUMA_FA = 12.34"_s);
    const InvoiceHeader h = f.store.header();
    QCOMPARE((QStringList{h.cfakt, h.ico, h.dico, h.odb1, h.odb2, h.odb3, h.odbpsc, h.odb4, h.email, h.objed,
                          h.mena, h.kurz, h.ucet, h.iban}),
             (QStringList{u"cf"_s, u"ico"_s, u"dic"_s, u"o1"_s, u"o2"_s, u"o3"_s, u"psc"_s, u"o4"_s, u"em"_s,
                          u"ob"_s, u"EUR"_s, u"24.5"_s, u"uc"_s, u"ib"_s}));
    QCOMPARE(h.plneni, QDate(2024, 6, 1));
    QCOMPARE(h.vystaveni, QDate(2024, 6, 2));
    QCOMPARE(h.splatnost, QDate(2024, 6, 3));
    QCOMPARE(h.sumaFa.toString(2), u"12.34"_s);

    f.t.session.db.exec(u"UPDATE "_s + wc.sqlTable(u"fr"_s) +
                        u" SET CFAKT = 'x', CISLOZ = 'cz', OBJEDNAVKA = 'obj', TEXT = 'tx', CENA = 1.11, "
                        "DAN = 15, DPH = 2.22, CELKEM = 3.33 WHERE CISLOC = '202400002'"_s);
    const QList<InvoiceLine> lines = f.store.lines();
    QCOMPARE(lines.size(), 2);
    const InvoiceLine& l = lines.at(1);
    QCOMPARE(
        (QStringList{QString::number(l.id), l.cfakt, l.cisloc, l.cisloz, l.objednavka, l.text,
                     l.cena.toString(2), QString::number(l.dan), l.dph.toString(2), l.celkem.toString(2)}),
        (QStringList{u"2"_s, u"x"_s, u"202400002"_s, u"cz"_s, u"obj"_s, u"tx"_s, u"1.11"_s, u"15"_s,
                     u"2.22"_s, u"3.33"_s}));
}

QTEST_MAIN(TstInvoiceStore)
#include "tst_invoicestore.moc"
