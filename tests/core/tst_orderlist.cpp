// The order list window against a small fixture: selection condition, sums, colours,
// current-row rules, refresh and print of the list.
#include "AccessibleNames.h"
#include "TestSession.h"
#include "common/IniFile.h"
#include "common/ui/Guard.h"
#include "core/OrderList.h"
#include "core/OrderListModel.h"
#include "core/ServiceCommands.h"
#include "core/Startup.h"
#include "core/ui/MenuActions.h"
#include "core/ui/Unit1.h"
#include "core/ui/wire.h"

#include <QAction>
#include <QBrush>
#include <QCheckBox>
#include <QColor>
#include <QDateEdit>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTest>
#include <QThread>

#include <atomic>
#include <thread>

namespace {
// Amounts are grouped with a no-break space; an ordinary space in an expected text would not
// compare equal.
const QString nbsp = QString(QChar(0x00a0));

// The main window as the program builds it: its own commands wired, shown.
struct Window {
    explicit Window(Session& session) : form(session) {
        wireCore(form, session, form.orderGrid());
        form.show();
    }
    template <typename T> T* control(const char* name) { return form.findChild<T*>(QLatin1String(name)); }
    QSpinBox* year() { return control<QSpinBox>("RxSpinEdit1"); }
    QCheckBox* forDay() { return control<QCheckBox>("CheckBox1"); }
    QDateEdit* day() { return control<QDateEdit>("DateEdit1"); }
    QCheckBox* forMonth() { return control<QCheckBox>("CheckBox2mesic"); }
    QTableView* grid() { return control<QTableView>("DBGrid1"); }
    OrderListModel* model() { return static_cast<OrderListModel*>(grid()->model()); }
    QString text(const char* name) {
        if (auto* b = control<QPushButton>(name))
            return b->text();
        return control<QLabel>(name)->text();
    }
    int rowOf(const QString& cisloc) { return model()->rowOfCisloc(cisloc); }
    void select(const QString& cisloc) { grid()->setCurrentIndex(model()->index(rowOf(cisloc), 0)); }
    void trigger(const char* action) { control<QAction>(action)->trigger(); }
    QVariant colour(const QString& cisloc) {
        return model()->data(model()->index(rowOf(cisloc), OrderListModel::gridColumns().size() - 1),
                             Qt::ForegroundRole);
    }

    TForm1 form;
};
} // namespace

class TstOrderList : public QObject {
    Q_OBJECT
    std::unique_ptr<TestSession> t;

    // Opens the window on a given year by way of the ini file, the same path a restart takes. The
    // file must be saved before Window is built, since the form takes its starting year from it.
    std::unique_ptr<Window> openWindow(int year) {
        t->writeIni();
        IniFile ini(t->file("dorva.ini"));
        ini.writeString("TForm1", "RxSpinEdit1_Value", QString::number(year));
        ini.save();
        return std::make_unique<Window>(t->session);
    }
    // The selection the list was built with, as it travels to the print program.
    QString printedCondition(Window& w) {
        // Old runs are dropped so that value(0) is the run of this click. If nothing was started,
        // the two value() calls yield an empty text and the comparison fails instead of crashing.
        t->processes.clear();
        w.control<QPushButton>("Button1")->click();
        return t->processes.runs.value(0).arguments.value(1);
    }

private Q_SLOTS:
    void initTestCase() {
        t = std::make_unique<TestSession>("orderlist");
        t->db.execFile(fixturePath("core/orders.sql"));
        Startup::rebuildFauhr(t->db.db());
    }
    // Runs before each test, so a check for no dialogs sees only the dialogs of its own test.
    void init() { t->dialogs.clear(); }

    // While one workstation starts and replaces fauhr, another reads its list and fauhr without
    // a gap.
    void fauhrIsNeverMissingForAnotherWorkstation() {
        // Both are shared between the threads: the main thread ends the reader with done, the
        // reader reports its finished rounds in reads.
        std::atomic<bool> done{false};
        std::atomic<int> reads{0};
        QString failure;
        std::thread reader([&] {
            {
                // A Qt SQL connection may be used only in the thread that opened it, so the reader
                // opens its own under its own name. The enclosing block destroys the connection
                // object and its queries before removeDatabase, which must not run while they
                // exist.
                Db other(Db::open(t->db.settings(), "fauhr_reader"));
                OrderList list(other, "A2");
                list.year = 2024;
                const OrderList::Statement s = list.listStatement(list.condition());
                try {
                    while (!done) {
                        QSqlQuery q = other.exec(s.sql, s.binds);
                        // Fetches every row, so the whole list is read while fauhr is being
                        // replaced.
                        while (q.next()) {
                        }
                        other.scalar("SELECT COUNT(*) FROM fauhr WHERE cfakt <> ''");
                        ++reads;
                    }
                } catch (const DbError& e) {
                    failure = e.text();
                }
            }
            QSqlDatabase::removeDatabase("fauhr_reader");
        });
        for (int i = 0; i < 40 && failure.isEmpty(); ++i)
            Startup::rebuildFauhr(t->db.db());
        // The 40 rebuilds may end before the reader has done much; at least five full rounds are
        // needed for the result to mean something.
        while (reads < 5 && failure.isEmpty())
            QThread::msleep(10);
        // The flag must be set before join, or the reader would loop on and join would never
        // return. The join must come before the function ends, as the thread uses its local
        // variables by reference.
        done = true;
        reader.join();
        QCOMPARE(failure, QString());
        QCOMPARE(t->db.db().scalar("SELECT COUNT(*) FROM fauhr").toInt(), 2);
        // Only fauhr itself may match: a helper table with a name starting with fauhr, left over
        // from a rebuild, would raise the count above 1.
        QCOMPARE(t->db.db()
                     .scalar("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = DATABASE() "
                             "AND table_name LIKE 'fauhr%'")
                     .toInt(),
                 1);
    }

    // The paid mark follows the invoice at once; fauhr is rebuilt by a start once its list is on
    // screen.
    void paidMarkAndFauhrAfterAStart() {
        // Received amount equal to the invoiced one makes the invoice paid. It belongs to order
        // 202400004, which has no colour otherwise.
        t->db.db().exec("UPDATE fakt SET UHRADA = ZAOK WHERE CFAKT = '240100003'");
        {
            auto w = openWindow(2024);
            // Compared without waiting: the colour has to be right in the first list, while fauhr
            // still has its two old rows. The count of 3 below may arrive later.
            QCOMPARE(w->colour("202400004").value<QBrush>().color(), QColor(0, 128, 0));
            QTRY_COMPARE(t->db.db().scalar("SELECT COUNT(*) FROM fauhr").toInt(), 3);
        }
        // Back to a part payment, and fauhr back to two rows, because invoiceColoursAndRowRules
        // and startWritesHistoryAndFauhr count on this state.
        t->db.db().exec("UPDATE fakt SET UHRADA = 100 WHERE CFAKT = '240100003'");
        Startup::rebuildFauhr(t->db.db());
    }

    void conditionText_data() {
        QTest::addColumn<bool>("forDay");
        QTest::addColumn<bool>("forMonth");
        QTest::addColumn<QString>("text");
        QTest::newRow("year") << false << false << " where rok=2024";
        QTest::newRow("day") << true << false << " where rok=2024 and datum='2024-03-05'";
        QTest::newRow("month") << false << true << " where rok=2024 and MONTH(datum)=4";
        // No date can satisfy both the 5th of March and month 4; only the wording and the order of
        // the terms matter here.
        QTest::newRow("both") << true << true << " where rok=2024 and datum='2024-03-05' and MONTH(datum)=4";
    }
    void conditionText() {
        QFETCH(bool, forDay);
        QFETCH(bool, forMonth);
        QFETCH(QString, text);
        OrderList l(t->db.db(), "DU");
        l.year = 2024;
        l.forDay = forDay;
        l.day = QDate(2024, 3, 5);
        l.forMonth = forMonth;
        l.month = 4;
        // The text starts with a space, so it can be appended directly to a statement.
        QCOMPARE(l.filtrTXT(), text);
        // The text travels to the print program, which must read it back unchanged.
        const auto parsed = RowCondition::parse(text, l.columns());
        QVERIFY(parsed);
        QCOMPARE(parsed->text(), text);
    }

    // Exact halves go to the even neighbour, unlike roundHalfAway, which goes away from zero:
    // 12344.50 gives 12344 and 12345.50 gives 12346, while -2.50 gives -2. Anything off the half
    // goes to the nearest whole, so -1500.75 gives -1501.
    void wholeUnits_data() {
        QTest::addColumn<QString>("decimal");
        QTest::addColumn<QString>("shown");
        QTest::newRow("half down to even") << "12344.50"
                                           << "12" + nbsp + "344";
        QTest::newRow("half up to even") << "12345.50"
                                         << "12" + nbsp + "346";
        QTest::newRow("above half") << "0.51"
                                    << "1";
        QTest::newRow("below half") << "1234567.49"
                                    << "1" + nbsp + "234" + nbsp + "567";
        QTest::newRow("negative half") << "-2.50"
                                       << "-2";
        QTest::newRow("negative") << "-1500.75"
                                  << "-1" + nbsp + "501";
        QTest::newRow("zero") << "0.00"
                              << "0";
    }
    void wholeUnits() {
        QFETCH(QString, decimal);
        QFETCH(QString, shown);
        QCOMPARE(OrderList::formatWhole(decimal), shown);
    }

    // Amount cells from the DECIMAL text, the widest value of the column included.
    void amountCells() {
        // Amounts show a decimal comma and two places, even for a whole number such as 1500. In
        // -0.05 the whole part is 0 and carries no sign of its own, so the minus has to be kept
        // separately.
        const std::pair<QVariant, QString> cases[] = {
            {QVariant(QString("9999999999999.99")),
             "9" + nbsp + "999" + nbsp + "999" + nbsp + "999" + nbsp + "999,99"},
            {QVariant(QString("-1234567890123.45")),
             "-1" + nbsp + "234" + nbsp + "567" + nbsp + "890" + nbsp + "123,45"},
            {QVariant(QString("0.10")), "0,10"},
            {QVariant(QString("-0.05")), "-0,05"},
            {QVariant(1500), "1" + nbsp + "500,00"},
        };
        for (const auto& [value, shown] : cases)
            QCOMPARE(OrderListModel::amountText(value), shown);
    }

    // The first current order's stops are read once the list has been painted, without a move.
    void firstOrdersStopsFollowTheFirstPaint() {
        t->db.db().exec("INSERT INTO obj_nakla (CISLOC, CISOBJ, ROK, OBJ_id, PORADI, N_MISTO) VALUES "
                        "('202400005', 5, 2024, 5, 1, 'Zlín, Příluky')");
        auto w = openWindow(2024);
        QCOMPARE(w->form.currentCisloc(), QString("202400005"));
        // The stop grids get their models with the first paint, too.
        auto* grid = w->control<QTableView>("DBGrid2");
        QTRY_VERIFY(grid->model() && grid->model()->rowCount() == 1);
        QCOMPARE(grid->model()->index(0, 1).data().toString(), QString("Zlín, Příluky"));
        t->db.db().exec("DELETE FROM obj_nakla WHERE cisloc='202400005'");
    }

    void listSumsAndStops() {
        auto w = openWindow(2024);
        QCOMPARE(w->year()->value(), 2024);
        QCOMPARE(w->day()->date(), QDate(2024, 6, 14)); // the day selector starts at today
        QCOMPARE(printedCondition(*w), QString(" where rok=2024"));
        QCOMPARE(w->model()->rowCount(), 5);
        QTRY_COMPARE(w->text("Button1"), "12" + nbsp + "344 CZK");
        QTRY_COMPARE(w->text("LabelProvize"), QString("Provize: 351"));
        // Newest first; this workstation's marks are released by the rebuild, others' stay.
        QCOMPARE(w->form.currentCisloc(), QString("202400005"));
        QCOMPARE(t->db.db().scalar("SELECT pcpracuje FROM obj WHERE cisloc='202400001'").toString(),
                 QString());
        QCOMPARE(t->db.db().scalar("SELECT pcpracuje FROM obj WHERE cisloc='202400002'").toString(),
                 QString("A2"));

        w->select("202400001");
        QCOMPARE(w->form.currentValue("P_ADRESA").toString(), QString("Plátce Žluťoučký a.s."));
        auto* nakladky = w->control<QTableView>("DBGrid2");
        auto* vykladky = w->control<QTableView>("DBGrid3");
        QCOMPARE(nakladky->model()->rowCount(), 2);
        QCOMPARE(nakladky->model()->index(0, 1).data().toString(), QString("Brno, Hlinky 12"));
        QCOMPARE(vykladky->model()->index(0, 1).data().toString(), QString("Plzeň, Černice"));
        QCOMPARE(vykladky->model()->headerData(2, Qt::Horizontal).toString(), QString("PC "));
        QCOMPARE(w->forMonth()->text(), QString("pro měsíc 3"));
        QCOMPARE(w->model()->index(w->rowOf("202400001"), 1).data().toString(), QString("5.3.2024"));
        QCOMPARE(w->model()->index(w->rowOf("202400001"), 15).data().toString(), "11" + nbsp + "000,50");

        w->forDay()->setChecked(true);
        w->day()->setDate(QDate(2024, 3, 5));
        QCOMPARE(printedCondition(*w), QString(" where rok=2024 and datum='2024-03-05'"));
        QCOMPARE(w->model()->rowCount(), 2);
        QTRY_COMPARE(w->text("Button1"), "3" + nbsp + "500 CZK");
        QTRY_COMPARE(w->text("LabelProvize"), QString("Provize: 300"));

        w->forDay()->click(); // off again
        w->select("202400003");
        QCOMPARE(w->forMonth()->text(), QString("pro měsíc 4"));
        w->forMonth()->click();
        QCOMPARE(printedCondition(*w), QString(" where rok=2024 and MONTH(datum)=4"));
        QCOMPARE(w->model()->rowCount(), 2);
        QTRY_COMPARE(w->text("LabelProvize"), QString("Provize: 51"));
        QVERIFY(t->dialogs.calls().isEmpty());
    }

    // The sums follow each rebuild once its first screen is up; of rebuilds in a row only the
    // last one's sums are shown, and they are those of its year.
    void sumsFollowEachRebuild() {
        auto w = openWindow(2024);
        QTRY_VERIFY(!w->form.sumsPending());
        // Asks the server for the profit of a year. COALESCE is needed because SUM over no rows is
        // NULL, and a year without orders should read as 0. The text goes through the same
        // formatWhole as the window, so this test judges which sum is shown and when, not its
        // format.
        const auto expected = [&](int year) -> QString {
            return OrderList::formatWhole(
                       t->db.db()
                           .scalar("SELECT COALESCE(SUM(zisk),0) FROM obj WHERE rok=?", {year})
                           .toString()) +
                   " CZK";
        };
        QCOMPARE(w->text("Button1"), expected(2024));
        // Created after the opening sums have arrived, so it counts only the signals of later
        // rebuilds.
        QSignalSpy shown(&w->form, &TForm1::sumsShown);
        w->year()->setValue(2023);
        // The sums are already marked as pending when setValue returns; they come only when the
        // event loop runs, which shown.wait provides.
        QVERIFY(w->form.sumsPending());
        QVERIFY(shown.wait(5000));
        QCOMPARE(w->text("Button1"), expected(2023));

        shown.clear();
        // Both years are set without a return to the event loop, so the rebuild for 2022 is
        // overtaken before its sums are shown.
        w->year()->setValue(2022);
        w->year()->setValue(2024);
        QVERIFY(shown.wait(5000));
        // Lets a surplus signal that is already queued arrive before the count is checked.
        QCoreApplication::processEvents();
        QCOMPARE(shown.count(), 1);
        QVERIFY(!w->form.sumsPending());
        QCOMPARE(w->text("Button1"), expected(2024));
        QCOMPARE(w->text("LabelProvize"), QString("Provize: 351"));
        QVERIFY(t->dialogs.calls().isEmpty());
    }

    // The sums of a rebuild are read on a connection of their own; where it cannot be opened,
    // they come from the window's connection instead, with no box.
    void sumsWithoutTheirOwnConnection() {
        // The settings a new connection copies point nowhere; the open one keeps working.
        QSqlDatabase& main = t->session.db.connection();
        const int port = main.port();
        main.setPort(1);
        auto w = openWindow(2023);
        QTRY_VERIFY_WITH_TIMEOUT(!w->form.sumsPending(), 15000);
        main.setPort(port);
        QCOMPARE(w->text("Button1"),
                 OrderList::formatWhole(
                     t->db.db().scalar("SELECT COALESCE(SUM(zisk),0) FROM obj WHERE rok=2023").toString()) +
                     " CZK");
        QVERIFY(t->dialogs.calls().isEmpty());
    }

    // Every control a user can reach has a name a screen reader reads: its caption, its label, or
    // a short name where the window shows none.
    void everyControlIsNamed() {
        auto w = openWindow(2024);
        QTRY_VERIFY(!w->form.sumsPending()); // the print button's caption is the profit sum
        QVERIFY_CONTROLS_NAMED(&w->form);
    }

    void invoiceColoursAndRowRules() {
        auto w = openWindow(2024);
        const QColor red(Qt::red), green(0, 128, 0);
        QCOMPARE(w->colour("202400001").value<QBrush>().color(), red);
        QCOMPARE(w->colour("202400002").value<QBrush>().color(), green);
        QCOMPARE(w->colour("202400003").value<QBrush>().color(), red); // paid, but nothing received
        // No colour of its own: the invoice of this order is not paid in full. Paid, it turns
        // green, as paidMarkAndFauhrAfterAStart shows.
        QVERIFY(!w->colour("202400004").isValid());
        QCOMPARE(w->colour("202400005").value<QBrush>().color(), red);

        // "Oprava NC, PC" only for an invoiced order, once a subsystem has wired it.
        QAction* opravaNCPC = w->control<QAction>("OpravaNCPC");
        // Stands in for a subsystem that has connected the command, so that only the rule for the
        // current row decides whether it is enabled.
        opravaNCPC->setProperty("wired", true);
        struct Case {
            const char* cisloc;
            bool invoiced;
        };
        // A red row alone does not make an order invoiced: 202400001 and 202400005 are red yet
        // leave the command disabled.
        for (const Case& c : {Case{"202400001", false}, Case{"202400002", true}, Case{"202400005", false}}) {
            w->select(c.cisloc);
            QCOMPARE(opravaNCPC->isEnabled(), c.invoiced);
            // The button's caption is struck out exactly when the order has no invoice to offer.
            QCOMPARE(w->control<QPushButton>("ButtonFaV")->font().strikeOut(), !c.invoiced);
        }
    }

    void refreshOnlyWhenChanged() {
        auto w = openWindow(2024);
        w->select("202400003");
        // Each reload resets the model once, so the number of resets is the number of reloads.
        QSignalSpy resets(w->model(), &QAbstractItemModel::modelReset);
        auto* aktualizuj = w->control<QPushButton>("Button2");
        aktualizuj->click();
        QCOMPARE(resets.count(), 1); // first refresh: nothing seen yet
        QCOMPARE(w->form.currentCisloc(), QString("202400003"));
        aktualizuj->click();
        QCOMPARE(resets.count(), 1); // unchanged on the server: nothing reloaded
        QCOMPARE(w->form.currentCisloc(), QString("202400003"));

        QTest::qWait(1100); // the server keeps the change time in whole seconds
        // Changes an order other than the current one: any change in the list has to bring a
        // reload, and the current order must still be 202400003 afterwards.
        t->db.db().exec("UPDATE obj SET P_OBJED='nová' WHERE cisloc='202400004'");
        aktualizuj->click();
        QCOMPARE(resets.count(), 2);
        QCOMPARE(w->form.currentCisloc(), QString("202400003"));
    }

    void reloadAndMoveToAnotherOrder() {
        auto w = openWindow(2024);
        w->select("202400005");
        QSignalSpy resets(w->model(), &QAbstractItemModel::modelReset);
        w->form.reloadAndMoveTo("202400002");
        QCOMPARE(resets.count(), 1);
        QCOMPARE(w->form.currentCisloc(), QString("202400002"));
        // An order the list does not show leaves the first row current.
        w->form.reloadAndMoveTo("209900001");
        QCOMPARE(w->form.currentCisloc(), QString("202400005"));
        QCOMPARE(w->year()->value(), 2024);
        // An order of another year (a new one written while an earlier year is listed) brings the
        // list to its year.
        w->form.reloadAndMoveTo("202300007");
        QCOMPARE(w->year()->value(), 2023);
        QCOMPARE(w->form.currentCisloc(), QString("202300007"));
    }

    void printsTheListThroughThePrintProgram() {
        auto w = openWindow(2024);
        t->processes.clear();
        w->forDay()->setChecked(true);
        w->day()->setDate(QDate(2024, 3, 5));
        w->control<QPushButton>("Button1")->click();
        QCOMPARE(t->processes.runs.size(), 1);
        const auto& r = t->processes.runs.first();
        QVERIFY(r.program.endsWith("/fosk"));
        QCOMPARE(r.arguments,
                 QStringList({"/SEST1", " where rok=2024 and datum='2024-03-05'", ", datum: 5.3.2024"}));
        QVERIFY(r.wait);
        QVERIFY(!r.hidden);
    }

    void twoReceivedInvoicesShowTheServerError() {
        // Uses a database of its own, since the extra invoice would make the list fail in every
        // other test.
        TestSession broken("orderlist_broken");
        broken.db.execFile(fixturePath("core/orders.sql"));
        // Gives order 202400002 a second received invoice. The list looks the invoice up in a
        // subquery that may return one row only, so the server rejects the whole statement.
        broken.db.db().exec(
            "INSERT INTO pri_fakt (ROK, CISOBJ, CISLOC, CFAKT) VALUES (2024, 2, '202400002', 'D-2')");
        broken.writeIni();
        TForm1 w(broken.session);
        w.findChild<QSpinBox*>("RxSpinEdit1")->setValue(2024);
        QCOMPARE(broken.dialogs.callsOf(ScriptedDialogs::Kind::ShowError).size(), 1);
        QVERIFY(broken.dialogs.last().text.contains("Subquery returns more than 1 row"));
    }

    // The program opens its connection as app/main.cpp does; an unreachable server is reported
    // once and the window opens with an empty list.
    void unreachableServerOpensAnEmptyList() {
        ConnectionSettings s = t->db.settings();
        s.port = "1"; // nothing listens there
        // Starts as a Db around an invalid connection. When opening throws, the assignment inside
        // guarded is never reached and the window below gets this closed one.
        Db closed{QSqlDatabase()};
        QVERIFY(!guarded(t->dialogs, [&] { closed = Db(Db::open(s, "dorva_unreachable")); }));
        Session session{closed, "DU", t->dialogs, t->processes, t->clock, t->session.programFolder};
        Window w(session);
        // Still one message after the window was built: it must not report the same lost
        // connection again for each of its own queries.
        QCOMPARE(t->dialogs.callsOf(ScriptedDialogs::Kind::ShowError).size(), 1);
        QVERIFY(t->dialogs.last().text.contains("Can't connect"));
        QCOMPARE(w.model()->rowCount(), 0);
        QCOMPARE(w.form.currentCisloc(), QString());
        // With no current row the value is an invalid QVariant, not an empty text.
        QVERIFY(!w.form.currentValue("CISLOC").isValid());
    }

    void startWritesHistoryAndFauhr() {
        Db& db = t->db.db();
        // Windows opened by earlier tests have written rows too, so only the difference counts.
        const int before = db.scalar("SELECT COUNT(*) FROM historiem").toInt();
        auto w = openWindow(2024);
        // Written once the list is shown, with the moment of the start.
        QTRY_COMPARE(db.scalar("SELECT COUNT(*) FROM historiem").toInt(), before + 1);
        QSqlQuery q =
            db.exec("SELECT modul, pc, stredisko, datumcas, mverze, misto, mdatumcas FROM historiem "
                    "ORDER BY id DESC LIMIT 1");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString("Spedice"));
        QCOMPARE(q.value(1).toString(), QString("DU"));
        QCOMPARE(q.value(2).toString(), QString());
        // The session's clock stands still at this moment, the same day on which the day selector
        // starts in listSumsAndStops.
        QCOMPARE(q.value(3).toString(), QString("2024-06-14 10:30:05"));
        QCOMPARE(q.value(4).toString(), QString(DORVA_VERSION));
        // Checked for its form only, not for a fixed value as datumcas is.
        QVERIFY(QDateTime::fromString(q.value(6).toString(), "yyyy-MM-dd HH:mm:ss").isValid());
        // Every column is text, none NULL (even where the environment lacks a user name).
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM historiem WHERE computeruser IS NULL OR "
                           "computername IS NULL OR ipadr IS NULL OR mdatumcas IS NULL")
                     .toInt(),
                 0);
        QSqlQuery f = db.exec("SELECT cfakt FROM fauhr ORDER BY cfakt");
        QStringList paid;
        while (f.next())
            paid << f.value(0).toString();
        // Only invoices paid in full are kept; 240100003 is missing because of its part payment.
        QCOMPARE(paid, QStringList({"240100001", "240100002"}));
    }

    void yearIsKeptAndLimited() {
        {
            t->writeIni(); // a first start: no year stored, the current one listed
            Window w(t->session);
            QCOMPARE(w.year()->value(), 2024);
            QCOMPARE(w.form.currentCisloc(), QString("202400005"));
        }
        {
            auto w = openWindow(2024);
            w->year()->setValue(2026);
            w->trigger("Opravdu");
            QVERIFY(!w->form.isVisible());
        }
        QCOMPARE(IniFile(t->file("dorva.ini")).readString("TForm1", "RxSpinEdit1_Value"), QString("2026"));
        auto w = openWindow(2035);
        QCOMPARE(w->year()->value(), 2030);
    }

    void columnLayoutSurvivesRestart() {
        {
            auto w = openWindow(2024);
            QHeaderView* h = w->grid()->horizontalHeader();
            // moveSection works with positions on screen, while 23 is the column's number in the
            // model, hence visualIndex. Column 0 then moves to position 1, which the second window
            // checks.
            h->moveSection(h->visualIndex(23), 0); // invoice number first
            h->resizeSection(2, 123);
            h->setSectionHidden(4, true);
            w->trigger("UlozitSloupce");
        }
        QVERIFY(QFile::exists(t->file("dorva.slo")));
        {
            auto w = openWindow(2024);
            QHeaderView* h = w->grid()->horizontalHeader();
            QCOMPARE(h->logicalIndex(0), 23);
            QCOMPARE(h->logicalIndex(1), 0);
            QCOMPARE(h->sectionSize(2), 123);
            QVERIFY(h->isSectionHidden(4));
            // Puts a second layout file beside the first to show that the command deletes the
            // layouts of other lists as well.
            QFile::copy(t->file("dorva.slo"), t->file("saldo.slo"));
            w->trigger("SmazatSloupce"); // deletes the saved layouts as the window closes
            QVERIFY(!w->form.isVisible());
        }
        QVERIFY(!QFile::exists(t->file("dorva.slo")));
        QVERIFY(!QFile::exists(t->file("saldo.slo")));
        auto w = openWindow(2024);
        QCOMPARE(w->grid()->horizontalHeader()->logicalIndex(0), 0);
        // 400 is the width without a saved layout, so the 123 set earlier is really gone.
        QCOMPARE(w->grid()->horizontalHeader()->sectionSize(2), 400);
    }

    // A subsystem's command, wired by name, runs on the order double-clicked in the list.
    void doubleClickRunsOpravaDokladuOnceWired() {
        auto w = openWindow(2024);
        QStringList edited;
        const auto doubleClick = [&](const QString& cisloc) {
            w->select(cisloc);
            QWidget* cells = w->grid()->viewport();
            const QRect cell = w->grid()->visualRect(w->model()->index(w->rowOf(cisloc), 1));
            QTest::mouseClick(cells, Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(cells, Qt::LeftButton, {}, cell.center());
        };
        doubleClick("202400003");
        QVERIFY(edited.isEmpty()); // nothing wired: the command is disabled
        QVERIFY(wireAction(w->form, "OpravaDokladu", t->dialogs, [&] { edited << w->form.currentCisloc(); }));
        doubleClick("202400002");
        QCOMPARE(edited, QStringList{"202400002"});
        // Enter on the current row opens it the same way.
        w->select("202400003");
        w->grid()->setFocus();
        QTest::keyClick(w->grid(), Qt::Key_Return);
        QCOMPARE(edited, (QStringList{"202400002", "202400003"}));
        QVERIFY(t->dialogs.calls().isEmpty());
    }

    void releaseAllClaims() {
        auto w = openWindow(2024);
        QVERIFY(w->control<QAction>("OdblokovaniDokladu")->isEnabled());
        t->db.db().exec("UPDATE obj SET pcpracuje = 'A2' WHERE CISOBJ <= 2");
        const int claimed = t->db.db().scalar("SELECT COUNT(*) FROM obj WHERE pcpracuje<>''").toInt();
        QVERIFY(claimed >= 2);
        w->trigger("OdblokovaniDokladu");
        QCOMPARE(t->db.db().scalar("SELECT COUNT(*) FROM obj WHERE pcpracuje<>''").toInt(), 0);
        // It says how many it released, and that there was nothing the second time.
        QCOMPARE(t->dialogs.last().kind, ScriptedDialogs::Kind::ShowInfo);
        QCOMPARE(t->dialogs.last().text, ServiceCommands::releasedText(claimed));
        w->trigger("OdblokovaniDokladu");
        QCOMPARE(t->dialogs.last().text, QStringLiteral("Žádný doklad nebyl zablokován."));
        // Commands no subsystem has connected stay disabled.
        QVERIFY(!w->control<QAction>("NovyDoklad")->isEnabled());
    }
};

// Widgets need a QApplication, which this macro creates; the guiless form used for plain functions
// would not do.
QTEST_MAIN(TstOrderList)
#include "tst_orderlist.moc"
