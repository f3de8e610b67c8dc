// The order commands over a real database: claim, working tables, the editor (scripted here),
// the write-back in one transaction, the order PDF and the list moved to the right order.
#include "OrderTestSupport.h"
#include "common/Refusal.h"
#include "orders/OrderCommands.h"

#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;

// Each test builds a Rig, picks a current order in the fake list and calls one command, while a
// script plays the user's part in the editor. Afterwards it checks results such as the database
// rows, the recorded program starts and the key the list was moved to. The command calls the Rig's
// callback where the editor would be shown, and the callback notes who holds which order before it
// runs the script. Without a script the editor is left at once and nothing is saved. A Rig has to
// stay where it was built, since the callback holds its address.
class TstOrderCommands : public QObject {
    Q_OBJECT

    struct Rig {
        // t has to be declared before editorRig, which is built from its session, because members
        // are initialised in order of declaration. commands is filled only in the body, once the
        // fixture is loaded, and is destroyed before the list and the editor.
        explicit Rig(const QString& name) : t(name), editorRig(t) {
            loadFixture(t);
            commands.emplace(t.session, list, editorRig.editor, [this](OrderEditor& e) {
                shown = true;
                // Read before the script runs, so it shows the claims taken before the editor
                // opened. "1:DU,2:A2,3:,4:" means that DU holds order 1, A2 holds order 2 and the
                // other two are free.
                holdersWhileOpen =
                    one(u"SELECT GROUP_CONCAT(CONCAT(CISOBJ, ':', pcpracuje) ORDER BY CISLOC) FROM obj "
                        "WHERE ROK = 2024"_s);
                if (script)
                    script(e);
            });
        }
        QString one(const QString& sql, const QVariantList& binds = {}) {
            return t.db.db().scalar(sql, binds).toString();
        }
        TestSession t;
        EditorRig editorRig;
        FakeOrderList list;
        std::optional<OrderCommands> commands;
        std::function<void(OrderEditor&)> script;
        bool shown = false;
        QString holdersWhileOpen;
    };

private Q_SLOTS:
    void newThenZpetWritesNothing() {
        Rig r(u"cmd_zpet"_s);
        r.list.cisloc = u"202400001"_s;
        const QString before = r.one(u"SELECT COUNT(*) FROM obj"_s);
        r.commands->novyDoklad();
        QVERIFY(r.shown);
        QCOMPARE(r.one(u"SELECT COUNT(*) FROM obj"_s), before);
        QVERIFY(r.t.processes.runs.isEmpty());
        QCOMPARE(r.list.movedTo, QStringList{u"202400001"_s});
    }

    void newOrderPrintedAndListMoved() {
        Rig r(u"cmd_new"_s);
        r.list.cisloc = u"202400001"_s;
        // A failed QVERIFY inside a script returns from the script only. The test is marked as
        // failed, but the command carries on and the checks after it still run.
        r.script = [](OrderEditor& e) {
            e.setValue(u"DATUM"_s, QDate(2024, 7, 1));
            e.leaveDatum();
            e.setValue(u"P_id"_s, 7);
            e.setValue(u"D_id"_s, 1);
            for (auto side : {StopSide::Loading, StopSide::Unloading}) {
                e.panel(side).memo = u"Ostrava"_s;
                e.addStop(side);
            }
            QVERIFY(e.zapsat());
        };
        r.commands->novyDoklad();
        // The fixture's 2024 orders end with number 4, so an order dated 1 July 2024 gets the key
        // 202400005.
        QCOMPARE(r.list.movedTo, QStringList{u"202400005"_s});
        QCOMPARE(r.t.processes.runs.size(), 1);
        const auto& run = r.t.processes.runs.first();
        QCOMPARE(run.program, r.t.file(u"fosk.exe"_s));
        QCOMPARE(run.arguments, (QStringList{u"/PDFOBJ"_s, u"202400005"_s}));
        QVERIFY(run.wait);
        QCOMPARE(r.one(u"SELECT pcpracuje FROM obj WHERE CISLOC = '202400005'"_s), QString());
    }

    void correctionKeepsIdAndKey() {
        Rig r(u"cmd_oprava"_s);
        r.list.cisloc = u"202400001"_s;
        r.script = [&](OrderEditor& e) {
            // tag is 1 for a correction and 0 for a copy. The order already has one loading stop,
            // so the next one is offered as number 2.
            QCOMPARE(e.tag, 1);
            QVERIFY(e.datumReadOnly);
            QCOMPARE(e.nc, Money::fromWhole(20000));
            QCOMPARE(e.focus, u"POPIS"_s);
            QCOMPARE(e.loading.poradi, 2);
            e.setValue(u"POPIS"_s, u"sypký materiál"_s);
            e.panel(StopSide::Unloading).memo = u"Dresden"_s;
            e.addStop(StopSide::Unloading);
            QVERIFY(e.zapsat());
        };
        r.commands->opravaDokladu();
        QCOMPARE(r.holdersWhileOpen, u"1:DU,2:A2,3:,4:"_s);
        QSqlQuery q = r.t.db.db().exec(
            u"SELECT id, CISOBJ, POPIS, V_TXT, pcpracuje, P_OBJED FROM obj WHERE CISLOC = '202400001'"_s);
        QVERIFY(q.next());
        // The order row keeps id 11 and number 1, although its stops are deleted and inserted
        // anew. P_OBJED, which the script leaves alone, has to come through unchanged.
        QCOMPARE(q.value(0).toInt(), 11);
        QCOMPARE(q.value(1).toInt(), 1);
        QCOMPARE(q.value(2).toString(), u"sypký materiál"_s);
        QCOMPARE(q.value(3).toString(), u"1. Berlin\r\n2. Dresden"_s);
        QCOMPARE(q.value(4).toString(), QString());
        QCOMPARE(q.value(5).toString(), u"OB-1"_s);
        // The stops come back under new ids, the second line of the loading stop kept.
        QCOMPARE(r.one(u"SELECT COUNT(*) FROM obj_nakla WHERE CISLOC = '202400001' AND id <> 101 "
                       "AND N_MISTO2 = 'rampa 3'"_s),
                 u"1"_s);
        // Two ids above 205 mean that the Berlin stop was inserted again together with Dresden,
        // not left under its old id 201.
        QCOMPARE(r.one(u"SELECT COUNT(*) FROM obj_vykla WHERE CISLOC = '202400001' AND id > 205"_s), u"2"_s);
        QCOMPARE(r.one(u"SELECT COUNT(*) FROM obj"_s), u"5"_s);
        QCOMPARE(r.list.movedTo, QStringList{u"202400001"_s});
    }

    void correctionHeldElsewhereRefused() {
        Rig r(u"cmd_held"_s);
        r.list.cisloc = u"202400002"_s;
        try {
            r.commands->opravaDokladu();
            QFAIL("not refused");
        } catch (const Refusal& e) {
            QCOMPARE(e.text(), u"S dokladem pracuje jiné PC - A2"_s);
        }
        QVERIFY(!r.shown);
        QVERIFY(r.list.movedTo.isEmpty());
    }

    // The old rows are deleted and the new ones inserted in one transaction: a failing insert
    // leaves the order as it was, and the same save can be tried again.
    void failingWriteBackKeepsTheOrder() {
        Rig r(u"cmd_fail"_s);
        r.t.db.execSql(u"CREATE TRIGGER fail_vykla BEFORE INSERT ON obj_vykla FOR EACH ROW "
                       "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'vykládka odmítnuta'"_s);
        r.list.cisloc = u"202400001"_s;
        bool failed = false;
        r.script = [&](OrderEditor& e) {
            e.setValue(u"POPIS"_s, u"změněno"_s);
            try {
                e.zapsat();
            } catch (const DbError& err) {
                failed = err.text().contains(u"vykládka odmítnuta"_s);
            }
            QVERIFY(e.zapsatEnabled);
            QCOMPARE(e.tag, 1);
            r.t.db.execSql(u"DROP TRIGGER fail_vykla"_s);
            e.setValue(u"P_OBJED"_s, u"OB-2"_s);
            // A completed save gives the stops new ids, so the old ids 201 and 101 beside the old
            // text show that the whole write-back was undone.
            QCOMPARE(r.one(u"SELECT CONCAT(id, POPIS) FROM obj WHERE CISLOC = '202400001'"_s), u"11palety"_s);
            QCOMPARE(r.one(u"SELECT GROUP_CONCAT(id) FROM obj_vykla WHERE CISLOC = '202400001'"_s), u"201"_s);
            QCOMPARE(r.one(u"SELECT GROUP_CONCAT(id) FROM obj_nakla WHERE CISLOC = '202400001'"_s), u"101"_s);
            QVERIFY(e.zapsat());
        };
        r.commands->opravaDokladu();
        // Set only in the catch block, so a first save that raised no error, or a different one,
        // is noticed here.
        QVERIFY(failed);
        QCOMPARE(r.one(u"SELECT CONCAT(id, POPIS, P_OBJED) FROM obj WHERE CISLOC = '202400001'"_s),
                 u"11změněnoOB-2"_s);
        QCOMPARE(r.one(u"SELECT COUNT(*) FROM obj_vykla WHERE CISLOC = '202400001'"_s), u"1"_s);
        QCOMPARE(r.one(u"SELECT COUNT(*) FROM obj_nakla WHERE CISLOC = '202400001'"_s), u"1"_s);
    }

    void copyOfAnInvoicedOrder() {
        Rig r(u"cmd_copy"_s);
        r.list.cisloc = u"202400004"_s;
        // FakeOrderList turns the requested field name into upper case before looking it up, so a
        // key in small letters would never be found.
        r.list.values = {{u"CISLOFAKT"_s, u"240100001"_s}};
        r.script = [&](OrderEditor& e) {
            QCOMPARE(e.tag, 0);
            QVERIFY(!e.nefakturovatVisible);
            QCOMPARE(e.nc, Money::fromWhole(5000));
            QCOMPARE(e.value(u"N_DATUM"_s).toString(), u"14.6.2024"_s);
            QVERIFY(e.zapsat());
        };
        r.commands->kopieDokladu();
        // The whole invoice was held while the copy was entered.
        QCOMPARE(r.holdersWhileOpen, u"1:,2:A2,3:DU,4:DU"_s);
        QCOMPARE(r.list.movedTo, QStringList{u"202400005"_s});
        // The copy loses the invoice number and has PROVIZE at 0.00, but keeps the places and the
        // price of 8000.00. The amounts are cast to CHAR so that they are compared as exact text
        // and not as floating-point numbers.
        QSqlQuery q = r.t.db.db().exec(
            u"SELECT CISLOFAKT, DATUM, CAST(PROVIZE AS CHAR), N_MISTO, V_TXT, CAST(PC AS CHAR), id <> 14 FROM obj WHERE CISLOC = '202400005'"_s);
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString());
        QCOMPARE(q.value(1).toDate(), QDate(2024, 6, 14));
        QCOMPARE(q.value(2).toString(), u"0.00"_s);
        QCOMPARE(q.value(3).toString(), u"Brno"_s);
        QCOMPARE(q.value(4).toString(), u"1. Linz"_s);
        QCOMPARE(q.value(5).toString(), u"8000.00"_s);
        QVERIFY(q.value(6).toBool());
        // The original stays on its invoice. Nothing follows the invoice number in the joined
        // text, which shows that the claim was released as well.
        QCOMPARE(r.one(u"SELECT CONCAT(CISLOFAKT, pcpracuje) FROM obj WHERE CISLOC = '202400004'"_s),
                 u"240100001"_s);
        QCOMPARE(r.one(u"SELECT COUNT(*) FROM obj_vykla WHERE CISLOC = '202400004'"_s), u"1"_s);
        QCOMPARE(r.one(u"SELECT COUNT(*) FROM obj_vykla WHERE CISLOC = '202400005'"_s), u"1"_s);
    }

    // Per-stop prices on an invoice shared with order 4: only order 3's lines are replaced.
    void pricesPerStopOnASharedInvoice() {
        Rig r(u"cmd_ncpc_stops"_s);
        r.list.cisloc = u"202400003"_s;
        r.list.values = {{u"CISLOFAKT"_s, u"240100001"_s}};
        r.script = [&](OrderEditor& e) {
            QVERIFY(e.opravitVisible);
            QVERIFY(!e.zapsatEnabled);
            QVERIFY(!e.fakturaEnabled);
            QCOMPARE(e.pc, Money::fromWhole(1500));
            // Because stop 1 is selected first, addStop replaces it and does not append a third
            // stop. The total falls from 1500 to 700 + 500 = 1200.
            e.selectStop(StopSide::Unloading, 1);
            e.stopPrice = Money::fromWhole(700);
            e.addStop(StopSide::Unloading);
            QCOMPARE(e.pc, Money::fromWhole(1200));
            e.chooseCurrency(true, u"EUR"_s);
            QVERIFY(e.opravitNCPC());
        };
        QVERIFY(r.commands->opravaNCPC());
        QCOMPARE(
            r.one(u"SELECT CONCAT(PC, MENAP, ' ', ZISK, ' ', V_TXT) FROM obj WHERE CISLOC = '202400003'"_s),
            u"1200.00EUR 20000.00 1. Berlin\r\n2. Wien"_s);
        QCOMPARE(r.one(u"SELECT GROUP_CONCAT(CONCAT(PORADI, ':', PCR) ORDER BY PORADI) FROM obj_vykla "
                       "WHERE CISLOC = '202400003'"_s),
                 u"1:700.00,2:500.00"_s);
        // Order 4's line comes first because it kept its id, while order 3's lines were inserted
        // later. At 21 percent, 700.00 gives 147.00 tax and 847.00 in all. Order 4 still reads
        // 8000.00, so changing the invoice to EUR does not convert the lines of other orders.
        QCOMPARE(
            r.one(
                u"SELECT GROUP_CONCAT(CONCAT(CISLOC, '|', TEXT, '|', CENA, '|', DAN, '|', DPH, '|', CELKEM) "
                "ORDER BY id) FROM fakt_rad WHERE CFAKT = '240100001'"_s),
            u"202400004|Brno - Linz|8000.00|21|1680.00|9680.00,"
            "202400003|Praha - Berlin|700.00|21|147.00|847.00,"
            "202400003|Praha - Wien|500.00|21|105.00|605.00"_s);
        QCOMPARE(r.one(u"SELECT CONCAT(MENA, KURZ, BANKA) FROM fakt WHERE CFAKT = '240100001'"_s),
                 u"EUR25.000000Banka EUR"_s);
        QCOMPARE(r.t.processes.runs.size(), 1);
    }

    void pricesOfASingleLine() {
        Rig r(u"cmd_ncpc"_s);
        r.list.cisloc = u"202400004"_s;
        r.script = [&](OrderEditor& e) {
            e.pc = *Money::parse(u"8100.50"_s);
            QVERIFY(e.opravitNCPC());
        };
        QVERIFY(r.commands->opravaNCPC());
        // 21 percent of 8100.50 is 1701.105, which is rounded up to 1701.11 before it is added to
        // give 9801.61.
        QCOMPARE(r.one(u"SELECT CONCAT(CENA, '|', DPH, '|', CELKEM) FROM fakt_rad WHERE id = 303"_s),
                 u"8100.50|1701.11|9801.61"_s);
        QCOMPARE(r.one(u"SELECT CONCAT(PC, ' ', ZISK) FROM obj WHERE CISLOC = '202400004'"_s),
                 u"8100.50 3100.00"_s);
        QCOMPARE(r.one(u"SELECT COUNT(*) FROM fakt_rad WHERE CISLOC = '202400003'"_s), u"2"_s);
        // No currency was chosen in this script, so the invoice keeps CZK and the matching bank.
        QCOMPARE(r.one(u"SELECT CONCAT(MENA, BANKA) FROM fakt WHERE CFAKT = '240100001'"_s),
                 u"CZKBanka CZK"_s);
    }
};

QTEST_GUILESS_MAIN(TstOrderCommands)
#include "tst_ordercommands.moc"
