// The main window around its list: the keep-alive through an outage, a start without the
// database, the window's place, the widths of the money columns, the stop grids and the
// document rules of an empty list.
#include "TestSession.h"
#include "common/IniFile.h"
#include "common/ui/Guard.h"
#include "core/OrderListModel.h"
#include "core/Startup.h"
#include "core/ui/Unit1.h"
#include "core/ui/wire.h"

#include <QAction>
#include <QHeaderView>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QSqlQuery>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {
const QString nbsp = QString(QChar(0x00a0));

// The main window as the program builds it: its own commands wired, shown.
struct Window {
    explicit Window(Session& session) : form(session) {
        wireCore(form, session, form.orderGrid());
        // As a subsystem's wiring leaves it: enabled, to be ruled by the current order.
        control<QAction>("OpravaNCPC")->setProperty("wired", true);
        control<QAction>("OpravaNCPC")->setEnabled(true);
        form.show();
    }
    template <typename T> T* control(const char* name) { return form.findChild<T*>(QLatin1String(name)); }
    QTableView* grid(const char* name = "DBGrid1") { return control<QTableView>(name); }
    OrderListModel* model() { return static_cast<OrderListModel*>(grid()->model()); }
    void select(const QString& cisloc) {
        grid()->setCurrentIndex(model()->index(model()->rowOfCisloc(cisloc), 0));
    }
    bool favStruck() { return control<QPushButton>("ButtonFaV")->font().strikeOut(); }
    bool opravaNCPC() { return control<QAction>("OpravaNCPC")->isEnabled(); }
    int column(const QString& field) {
        const auto& cols = OrderListModel::gridColumns();
        for (int i = 0; i < cols.size(); ++i)
            if (cols[i].field == field)
                return i;
        return -1;
    }

    TForm1 form;
};
} // namespace

class TstMainWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<TestSession> t;

    void writeYear(int year) {
        IniFile ini(t->file("dorva.ini"));
        ini.writeString("TForm1", "RxSpinEdit1_Value", QString::number(year));
        ini.save();
    }
    std::unique_ptr<Window> openWindow(int year) {
        t->writeIni();
        writeYear(year);
        return std::make_unique<Window>(t->session);
    }
    int errors() { return int(t->dialogs.callsOf(ScriptedDialogs::Kind::ShowError).size()); }
    // Breaks the program's connection from the server's side.
    void killProgramConnection() {
        const int id = t->session.db.scalar("SELECT CONNECTION_ID()").toInt();
        QSqlDatabase other = t->db.newConnection("killer");
        QSqlQuery(other).exec(QStringLiteral("KILL CONNECTION %1").arg(id));
    }

private Q_SLOTS:
    void initTestCase() {
        t = std::make_unique<TestSession>("mainwindow");
        t->db.execFile(fixturePath("core/orders.sql"));
        Startup::rebuildFauhr(t->db.db());
    }
    void init() {
        t->dialogs.clear();
        QFile::remove(t->file("dorva.ini"));
    }

    // The keep-alive tells an outage once, in Czech with the server's text below; the next
    // action opens the connection again and the keep-alive goes on.
    void keepAliveThroughAnOutage() {
        Db& db = t->db.db();
        db.exec("DROP TABLE IF EXISTS fauhr");
        auto w = openWindow(2024);
        // The start-up work the window leaves until after its first paint is done.
        QTRY_COMPARE(
            db.scalar("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = DATABASE() "
                      "AND table_name = 'fauhr'")
                .toInt(),
            1);
        QCOMPARE(errors(), 0);
        w->control<QTimer>("Timer1")->setInterval(20);
        const int port = t->session.db.connection().port();
        const auto back = qScopeGuard([&] { t->session.db.connection().setPort(port); });
        killProgramConnection();
        t->session.db.connection().setPort(1); // the server stays away
        QTRY_COMPARE(errors(), 1);
        QTest::qWait(300); // many more ticks
        QCOMPARE(errors(), 1);
        const QString text = t->dialogs.last().text;
        QVERIFY2(text.startsWith(DbError::sentence(DbError::Kind::Lost)) ||
                     text.startsWith(DbError::sentence(DbError::Kind::Connect)),
                 qPrintable(text));
        QVERIFY(text.contains(u'\r')); // the server's own text below the sentence

        t->session.db.connection().setPort(port); // the server is back
        w->control<QPushButton>("Button2")->click();
        QCOMPARE(errors(), 1);
        QVERIFY(!t->session.db.connectionLost());
        QCOMPARE(w->model()->rowCount(), 5);
        QTest::qWait(100);
        QCOMPARE(errors(), 1); // the keep-alive runs again without complaint

        killProgramConnection(); // a later outage is told again
        QTRY_COMPARE(errors(), 2);
        t->session.db.scalar("SELECT 1"); // reconnected for the next test
    }

    // A start without the database keeps the stored year; once the server is back the list
    // builds as usual.
    void startWithoutDatabase() {
        t->writeIni();
        writeYear(2026);
        ConnectionSettings s = t->db.settings();
        s.port = "1"; // nothing listens there
        Db db{Db::configure(s, "dorva_down")};
        QVERIFY(!guarded(t->dialogs, [&] { db.reconnect(); })); // as the program starts
        Session session{db, "DU", t->dialogs, t->processes, t->clock, t->session.programFolder};
        {
            Window w(session);
            QCOMPARE(w.control<QSpinBox>("RxSpinEdit1")->value(), 2026);
            QCOMPARE(errors(), 1); // the start's own report, nothing more
            QCOMPARE(w.model()->rowCount(), 0);
            QVERIFY(w.favStruck());
            QVERIFY(!w.opravaNCPC());
            w.form.close();
        }
        QCOMPARE(IniFile(t->file("dorva.ini")).readString("TForm1", "RxSpinEdit1_Value"), QString("2026"));

        Window w(session);
        db.connection().setPort(t->db.settings().portNumber()); // the server is back
        w.control<QSpinBox>("RxSpinEdit1")->setValue(2024);
        QCOMPARE(errors(), 1);
        QCOMPARE(w.model()->rowCount(), 5);
    }

    // The first start opens maximised; later ones as the window was left.
    void windowPlaceIsKept() {
        {
            auto w = openWindow(2024);
            QVERIFY(w->form.isMaximized());
            w->form.showNormal();
            w->form.setGeometry(40, 50, 700, 450);
            QCOMPARE(w->form.geometry(), QRect(40, 50, 700, 450));
            w->form.close();
        }
        {
            auto w = std::make_unique<Window>(t->session);
            QVERIFY(!w->form.isMaximized());
            QCOMPARE(w->form.geometry(), QRect(40, 50, 700, 450));
            w->form.showMaximized();
            w->form.close();
        }
        const IniFile ini(t->file("dorva.ini"));
        QCOMPARE(ini.readString("TForm1", "Form1_WindowState"), QString("Maximized"));
        QCOMPARE(ini.readString("TForm1", "Form1_Width"), QString("700"));
        auto w = std::make_unique<Window>(t->session);
        QVERIFY(w->form.isMaximized());
        w->form.showNormal();
        QCOMPARE(w->form.geometry(), QRect(40, 50, 700, 450)); // the normal place stays as it was
    }

    // The designed widths are the least; wider amounts widen their columns.
    void moneyColumnsShowWholeAmounts() {
        t->db.db().exec(
            "INSERT INTO obj (ROK, CISOBJ, CISLOC, DATUM, NC, PC, MENA, PROVIZE, ZISK, CISLOFAKT) "
            "VALUES (2025, 1, '202500001', '2025-02-03', 12345678.90, 100, 'CZK', 1500.00, "
            "-1234567.00, ''), (2025, 2, '202500002', '2025-02-04', 5, 5, 'CZK', 1, 1, '')");
        auto w = openWindow(2025);
        QCOMPARE(w->model()->rowCount(), 2);
        QTableView* grid = w->grid();
        const int margin = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
        const int row = w->model()->rowOfCisloc("202500001");
        for (const char* field : {"NC", "PROVIZE", "ZISK"}) {
            const int c = w->column(field);
            const QString shown = w->model()->index(row, c).data().toString();
            QVERIFY(shown.contains(nbsp) || QString(field) == "PROVIZE");
            QVERIFY2(grid->columnWidth(c) >= grid->fontMetrics().horizontalAdvance(shown) + margin,
                     qPrintable(QString("%1: %2 px for %3").arg(field).arg(grid->columnWidth(c)).arg(shown)));
        }
        QCOMPARE(w->model()->index(row, w->column("PROVIZE")).data().toString(), "1" + nbsp + "500,00");
        QCOMPARE(grid->columnWidth(w->column("PC")), 80); // short amounts keep the designed width
    }

    // The stop grids: the list's titles, "PC " for the stop's price, which shows as money.
    void stopGridsTitlesAndPrices() {
        t->db.db().exec("UPDATE obj_vykla SET PCR=12500.5 WHERE cisloc='202400001'");
        auto w = openWindow(2024);
        w->select("202400001");
        QAbstractItemModel* loading = w->grid("DBGrid2")->model();
        QAbstractItemModel* unloading = w->grid("DBGrid3")->model();
        QCOMPARE(loading->headerData(0, Qt::Horizontal).toString(), QString());
        QCOMPARE(loading->headerData(1, Qt::Horizontal).toString(), QString(" nakládka"));
        QCOMPARE(unloading->headerData(1, Qt::Horizontal).toString(), QString(" vykládka"));
        QCOMPARE(unloading->headerData(2, Qt::Horizontal).toString(), QString("PC "));
        QCOMPARE(unloading->index(0, 1).data().toString(), QString("Plzeň, Černice"));
        QCOMPARE(unloading->index(0, 2).data().toString(), "12" + nbsp + "500,50");
        QVERIFY(unloading->index(0, 2).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight);
    }

    // With no current order "FaV" is struck through and "Oprava NC, PC" disabled, whatever the
    // order before was.
    void emptyListHasNoInvoicedOrder() {
        auto w = openWindow(2024);
        w->select("202400002"); // invoiced
        QVERIFY(!w->favStruck());
        QVERIFY(w->opravaNCPC());
        w->control<QSpinBox>("RxSpinEdit1")->setValue(2028); // no orders that year
        QCOMPARE(w->model()->rowCount(), 0);
        QVERIFY(w->favStruck());
        QVERIFY(!w->opravaNCPC());
        QCOMPARE(w->grid("DBGrid2")->model()->rowCount(), 0);
    }
};

QTEST_MAIN(TstMainWindow)
#include "tst_mainwindow.moc"
