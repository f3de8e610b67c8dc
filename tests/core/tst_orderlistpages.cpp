// The order list read page by page: more orders than one page, in every sort, with ties and
// missing values; moving to an order far down; the sums over the whole selection; the columns
// that the grid filter and sort may name.
#include "TestSession.h"
#include "common/IniFile.h"
#include "core/OrderList.h"
#include "core/OrderListModel.h"
#include "core/Startup.h"
#include "core/ui/Unit1.h"

#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

class TstOrderListPages : public QObject {
    Q_OBJECT
    // 450 orders of 2025 with repeated and missing values in the sortable columns, beside the
    // small fixture of 2024.
    std::unique_ptr<TestSession> t;
    static constexpr int ManyOrders = 450;

    // The keys of the year's orders in the given order, as the server sorts them.
    QStringList serverOrder(const QString& orderBy) {
        QSqlQuery q = t->db.db().exec("SELECT CISLOC FROM obj WHERE rok=2025 ORDER BY " + orderBy);
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    static QStringList listed(OrderListModel& m) {
        QStringList out;
        for (int r = 0; r < m.rowCount(); ++r)
            out << m.value(r, "CISLOC").toString();
        return out;
    }

private Q_SLOTS:
    void initTestCase() {
        t = std::make_unique<TestSession>("orderlist_pages");
        t->db.execFile(fixturePath("core/orders.sql"));
        t->db.execSql(
            QStringLiteral(
                "INSERT INTO obj (ROK, CISOBJ, CISLOC, DATUM, D_ADRESA, NC, ZISK, PROVIZE, CISLOFAKT) "
                "SELECT 2025, seq, CONCAT('2025', LPAD(seq, 5, '0')), "
                "IF(seq % 5 = 0, NULL, '2025-01-01' + INTERVAL (seq % 9) DAY), "
                "IF(seq % 4 = 0, NULL, CONCAT('Dopravce ', CHAR(65 + seq % 6))), seq * 10, "
                "(seq % 7) * 100.25 - 200, seq % 3, '' FROM seq_1_to_%1")
                .arg(ManyOrders));
        Startup::rebuildFauhr(t->db.db());
    }

    // Page after page, every order comes once and in the order of the sort, ties and missing
    // values included; an order far down is found by its place on the server.
    void pagesFollowTheSort_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("ascending");
        QTest::addColumn<QString>("orderBy");
        QTest::newRow("newest first") << "id" << false << "id DESC";
        QTest::newRow("oldest first") << "ID" << true << "id";
        QTest::newRow("date, missing ones first") << "datum" << true << "DATUM, id";
        QTest::newRow("date descending") << "DATUM" << false << "DATUM DESC, id DESC";
        QTest::newRow("carrier, missing ones last") << "D_ADRESA" << false << "D_ADRESA DESC, id DESC";
        QTest::newRow("profit, negative amounts") << "ZISK" << true << "ZISK, id";
        QTest::newRow("column the grid does not show") << "NC" << false << "NC DESC, id DESC";
    }
    void pagesFollowTheSort() {
        QFETCH(QString, column);
        QFETCH(bool, ascending);
        QFETCH(QString, orderBy);
        const QStringList expected = serverOrder(orderBy);
        QCOMPARE(expected.size(), ManyOrders);
        OrderList list(t->db.db(), "DU");
        list.year = 2025;
        QVERIFY(list.sortBy(column, ascending));
        OrderListModel m;
        m.setPageSizes(7, 40);
        m.open(list, list.condition());
        QCOMPARE(m.rowCount(), 7); // the first page only
        QVERIFY(m.canFetchMore());
        while (m.canFetchMore())
            m.fetchMore();
        QCOMPARE(listed(m), expected);

        // From a fresh first page, straight to an order near the end and to one not listed.
        m.open(list, list.condition());
        const QString far = expected[ManyOrders - 3];
        QCOMPARE(m.rowOfCisloc(far), ManyOrders - 3);
        QCOMPARE(m.value(ManyOrders - 3, "CISLOC").toString(), far);
        QCOMPARE(listed(m), expected.mid(0, m.rowCount()));
        QCOMPARE(m.rowOfCisloc("202400001"), -1);
        m.fetchAll();
        QCOMPARE(listed(m), expected);
        QVERIFY(!m.canFetchMore());
    }

    // More orders than one page in the window: the sums cover the whole year from the first
    // page on, scrolling and Ctrl+End reach the last order, and after a save the list returns
    // to an order far down.
    void windowWithMoreOrdersThanOnePage() {
        t->writeIni();
        IniFile ini(t->file("dorva.ini"));
        ini.writeString("TForm1", "RxSpinEdit1_Value", "2025");
        ini.save();
        TForm1 w(t->session);
        w.show();
        auto* grid = w.findChild<QTableView*>("DBGrid1");
        auto* model = static_cast<OrderListModel*>(grid->model());
        auto text = [&](const char* name) {
            auto* b = w.findChild<QPushButton*>(name);
            return b ? b->text() : w.findChild<QLabel*>(name)->text();
        };
        QVERIFY(model->rowCount() < ManyOrders);
        QTRY_VERIFY(!w.sumsPending());
        const QString sum = text("Button1"), provize = text("LabelProvize");
        QCOMPARE(sum, OrderList::formatWhole(
                          t->db.db().scalar("SELECT SUM(zisk) FROM obj WHERE rok=2025").toString()) +
                          " CZK");
        for (int i = 0; i < 50 && model->canFetchMore(); ++i) {
            grid->scrollToBottom();
            QCoreApplication::processEvents();
        }
        QCOMPARE(model->rowCount(), ManyOrders);
        QCOMPARE(model->value(ManyOrders - 1, "CISLOC").toString(), QString("202500001"));

        w.UdelejSQL();
        QVERIFY(model->rowCount() < ManyOrders);
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(model->rowCount(), ManyOrders);
        QCOMPARE(w.currentCisloc(), QString("202500001"));

        t->db.db().exec("UPDATE obj SET P_OBJED='uloženo' WHERE cisloc='202500004'");
        w.reloadAndMoveTo("202500004");
        QCOMPARE(w.currentCisloc(), QString("202500004"));
        QCOMPARE(w.currentValue("P_OBJED").toString(), QString("uloženo"));
        QCOMPARE(w.currentValue("KURZ").toDouble(), 1.0); // not read with the page: read by the key
        QTRY_VERIFY(!w.sumsPending());
        QCOMPARE(text("Button1"), sum);
        QCOMPARE(text("LabelProvize"), provize);
        QVERIFY(t->dialogs.calls().isEmpty());
    }

    // The grid filter and sort take columns of obj only; a condition on id is obj's id,
    // not the id of the joined paid-invoice table.
    void filterAndSortTakeColumnsOfObjOnly() {
        OrderList list(t->db.db(), "DU");
        list.year = 2024;
        QVERIFY(!list.sortBy("cfakt", true));
        QVERIFY(!list.sortBy("id; DROP TABLE obj", true));
        QCOMPARE(list.setridSQL1(), QString("order by id DESC"));
        QVERIFY(list.sortBy("cisobj", true));
        QCOMPARE(list.setridSQL1(), QString("order by CISOBJ"));

        const auto unknown = RowCondition::parseTerms(" and pfa = 1", {"pfa"});
        QVERIFY(unknown);
        QVERIFY(!list.setGridFilter(*unknown));
        const auto byId = RowCondition::parseTerms(" and id > 0 AND CISLOFAKT <> 'N'", list.columns());
        QVERIFY(byId);
        QVERIFY(list.setGridFilter(*byId));
        OrderListModel m;
        m.open(list, list.condition());
        QCOMPARE(listed(m), QStringList({"202400001", "202400002", "202400003", "202400004"}));
        QCOMPARE(m.value(0, "KURZ").toDouble(), 1.0); // not read with the page: read by the key
    }
};

QTEST_MAIN(TstOrderListPages)
#include "tst_orderlistpages.moc"
