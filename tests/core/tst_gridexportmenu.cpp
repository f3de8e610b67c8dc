// The export items on every grid of the program: "Export do Excelu…" (Ctrl+E) and "Export do
// CSV…" in the grid's context menu; the order list exported whole from a paged grid, an address
// book with its columns moved and hidden as the screen shows them, a list with its hidden rows
// left out; an export interrupted.
#include "ScriptedPicker.h"
#include "TestSession.h"
#include "common/IniFile.h"
#include "core/OrderListModel.h"
#include "core/ui/GridExportMenu.h"
#include "core/ui/Unit1.h"
#include "invoicing/BankAccountsEditor.h"
#include "invoicing/ui/TFucty.h"
#include "partners/ui/TFadresar.h"
#include "partners/ui/TFadresarDOPR.h"
#include "payments/PaymentOrderEditor.h"
#include "payments/ReminderStore.h"
#include "payments/ui/TFprikaz.h"
#include "payments/ui/TFreposazby.h"
#include "payments/ui/TFsaldo.h"
#include "payments/ui/TFupominky.h"
#include "payments/ui/TFzbanky.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

QJsonArray readBack(const QString& path, const QString& kind) {
    QProcess py;
    py.start(u"/usr/bin/python3"_s,
             {QStringLiteral(DORVA_SOURCE_DIR "/tests/core/read_export.py"), path, kind});
    if (!py.waitForFinished(60000) || py.exitCode() != 0) {
        qWarning() << py.readAllStandardError();
        return {};
    }
    return QJsonDocument::fromJson(py.readAllStandardOutput()).object()["rows"].toArray();
}

// Both items on the grid, with the shortcut, and in the menu a right click opens.
void checkItems(QWidget& window, const char* gridName) {
    auto* grid = window.findChild<QAbstractItemView*>(QLatin1String(gridName));
    QVERIFY2(grid, gridName);
    QVERIFY(!grid->accessibleName().isEmpty());
    QAction* excel = nullptr;
    QAction* csv = nullptr;
    for (QAction* a : grid->actions()) {
        if (a->text() == u"Export do Excelu…"_s)
            excel = a;
        if (a->text() == u"Export do CSV…"_s)
            csv = a;
    }
    QVERIFY2(excel && csv, gridName);
    QCOMPARE(excel->shortcut(), QKeySequence(u"Ctrl+E"_s));
    QCOMPARE(excel->shortcutContext(), Qt::WidgetWithChildrenShortcut);
    if (grid->contextMenuPolicy() == Qt::ActionsContextMenu)
        return;
    // A grid with a menu of its own (sort and filter) carries the items there.
    QCOMPARE(grid->contextMenuPolicy(), Qt::CustomContextMenu);
    bool inMenu = false;
    for (QMenu* m : grid->findChildren<QMenu*>())
        inMenu = inMenu || (m->actions().contains(excel) && m->actions().contains(csv));
    QVERIFY2(inMenu, gridName);
}

// Rows without end, a little slower than the database: only "Přerušit" ends them.
class EndlessRows : public GridExport::Rows {
public:
    QList<GridExport::Column> columns() const override { return {{u"částka"_s, GridExport::Kind::Amount}}; }
    bool next(QVariantList& row) override {
        QThread::usleep(200);
        row = {QVariant(u"1.50"_s)};
        return true;
    }
};

} // namespace

class TstGridExportMenu : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private Q_SLOTS:
    // Every grid of the program carries both items.
    void everyGridHasTheItems() {
        TestSession t(u"exportmenu"_s);
        t.db.execFile(fixturePath(u"core/orders.sql"_s));
        t.writeIni();
        ScriptedPicker picker;
        {
            TForm1 w(t.session);
            checkItems(w, "DBGrid1");
        }
        {
            TFsaldo w(t.session, picker);
            for (const char* g : {"DBGrid1", "DBGrid2", "DBGrid3"})
                checkItems(w, g);
        }
        {
            TFsaldoP w(t.session, picker);
            for (const char* g : {"DBGrid1", "DBGrid3"})
                checkItems(w, g);
        }
        {
            PaymentOrderStore store(t.session.db, t.session.cisloPC);
            PaymentOrderEditor editor(t.session, store);
            TFprikaz w(t.session, editor, picker, false);
            checkItems(w, "DBGrid1");
        }
        {
            TFadresar w(t.session, picker);
            checkItems(w, "DBGrid1");
        }
        {
            TFadresarDOPR w(t.session, picker);
            checkItems(w, "DBGrid1");
        }
        {
            BankAccountsStore store(t.session.db);
            BankAccountsEditor editor(t.session, store);
            TFucty w(t.session, editor);
            checkItems(w, "DBGrid1");
        }
        {
            TFupominky w(t.session, picker);
            checkItems(w, "DBGrid1");
        }
        {
            ReminderStore store(t.session);
            TFreposazby w(t.session, store);
            checkItems(w, "StringGrid1");
        }
        {
            TFzbanky w(t.session);
            checkItems(w, "FileListBox1");
        }
        QCOMPARE(t.dialogs.callsOf(ScriptedDialogs::Kind::ShowError).size(), 0);
    }

    // The paged list holds a page of two when the export starts; the export has every order of
    // the year, in the list's sort, the columns as moved and hidden on the screen, read in a
    // thread of its own.
    void orderListWhole() {
        TestSession t(u"exportlist"_s);
        t.db.execFile(fixturePath(u"core/orders.sql"_s));
        t.writeIni();
        IniFile ini(t.file(u"dorva.ini"_s));
        ini.writeString(u"TForm1"_s, u"RxSpinEdit1_Value"_s, u"2024"_s);
        ini.save();
        TForm1 w(t.session);
        w.show();
        auto* grid = w.findChild<QTableView*>(u"DBGrid1"_s);
        auto* model = static_cast<OrderListModel*>(grid->model());
        model->setPageSizes(2, 2);
        w.UdelejSQL();
        QCOMPARE(model->rowCount(), 2);
        QHeaderView* header = grid->horizontalHeader();
        for (int c = 0; c < header->count(); ++c)
            header->setSectionHidden(c, true);
        const auto& cols = OrderListModel::gridColumns();
        auto col = [&](const char* f) {
            for (int c = 0; c < cols.size(); ++c)
                if (cols[c].field == QLatin1String(f))
                    return c;
            return -1;
        };
        for (const char* f : {"CISOBJ", "ZISK", "P_ADRESA"})
            header->setSectionHidden(col(f), false);
        header->moveSection(header->visualIndex(col("ZISK")), 0);

        const QString path = dir.filePath(u"list.xlsx"_s);
        QVERIFY(GridExportMenu::exportTo(*grid, t.session, GridExport::Format::Xlsx, path));
        const QJsonArray rows = readBack(path, u"xlsx"_s);
        QSqlQuery q =
            t.db.db().exec(u"SELECT ZISK, CISOBJ, P_ADRESA FROM obj WHERE rok = 2024 ORDER BY id DESC"_s);
        QCOMPARE(rows[0][0]["s"].toString(), u"ZISK"_s);
        QCOMPARE(rows[0][1]["s"].toString(), u"číslo"_s);
        QCOMPARE(rows[0][2]["s"].toString(), u"plátce"_s);
        int r = 1;
        for (; q.next(); ++r) {
            QCOMPARE(rows[r][0]["n"].toDouble(), q.value(0).toDouble());
            QCOMPARE(rows[r][1]["s"].toString(), q.value(1).toString());
            QCOMPARE(rows[r][2]["s"].toString(), q.value(2).toString());
        }
        QCOMPARE(r, 6);
        QCOMPARE(rows.size(), r + 1); // the sum row
    }

    // A long export shows its progress window; "Přerušit" ends it with no file left, and the
    // window waits for the thread before it goes.
    void interruptedLeavesNoFile() {
        TestSession t(u"exportstop"_s);
        QWidget window;
        window.setWindowTitle(u"seznam"_s);
        QTableView grid(&window);
        QStandardItemModel model(0, 1);
        grid.setModel(&model);
        GridExportMenu::install(grid, t.session, nullptr, [](const GridExportMenu::Columns&) {
            return GridExportMenu::ThreadRows([](Db&) { return std::make_unique<EndlessRows>(); });
        });
        window.show();
        QString label;
        QTimer press;
        press.setInterval(50);
        QObject::connect(&press, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* p = qobject_cast<QProgressDialog*>(w); p && p->isVisible()) {
                    label = p->labelText();
                    for (QPushButton* b : p->findChildren<QPushButton*>())
                        if (b->text() == u"Přerušit"_s)
                            b->click();
                }
        });
        press.start();
        QTemporaryDir folder;
        const QString path = folder.filePath(u"seznam.xlsx"_s);
        QVERIFY(!GridExportMenu::exportTo(grid, t.session, GridExport::Format::Xlsx, path));
        QCOMPARE(label, u"Export do souboru seznam.xlsx"_s);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // A list: its one column under its accessible name, the rows it shows in their order, texts
    // as texts (leading zeros kept).
    void listAsShown() {
        TestSession t(u"exportlist"_s);
        QListWidget list;
        list.setAccessibleName(u"soubory výpisů"_s);
        list.addItems({u"0123.gpc"_s, u"skrytý.gpc"_s, u"Výpis; \"květen\".GPC"_s});
        list.setRowHidden(1, true);
        GridExportMenu::install(list, t.session);
        QCOMPARE(list.contextMenuPolicy(), Qt::ActionsContextMenu);
        const QString path = dir.filePath(u"list.xlsx"_s);
        QVERIFY(GridExportMenu::exportTo(list, t.session, GridExport::Format::Xlsx, path));
        const QJsonArray rows = readBack(path, u"xlsx"_s);
        QCOMPARE(rows.size(), 3);
        const QStringList expected{u"soubory výpisů"_s, u"0123.gpc"_s, u"Výpis; \"květen\".GPC"_s};
        for (int r = 0; r < 3; ++r) {
            QCOMPARE(rows[r].toArray().size(), 1);
            QCOMPARE(rows[r][0]["s"].toString(), expected[r]);
        }
    }

    // A grid over a model: the cells as shown, columns in their on-screen order.
    void addressBookAsShown() {
        TestSession t(u"exportbook"_s);
        t.db.execFile(fixturePath(u"partners/partners.sql"_s));
        ScriptedPicker picker;
        TFadresarDOPR w(t.session, picker);
        w.show();
        auto* grid = w.findChild<QTableView*>(u"DBGrid1"_s);
        QAbstractItemModel* m = grid->model();
        QVERIFY(m->rowCount() > 1);
        QHeaderView* header = grid->horizontalHeader();
        header->moveSection(header->count() - 1, 0);
        header->setSectionHidden(header->logicalIndex(1), true);
        const GridExportMenu::Columns shown = GridExportMenu::shownColumns(*grid);
        QCOMPARE(shown.columns.size(), header->count() - 1);

        const QString path = dir.filePath(u"book.csv"_s);
        QVERIFY(GridExportMenu::exportTo(*grid, t.session, GridExport::Format::CsvUtf8, path));
        const QJsonArray lines = readBack(path, u"csv"_s);
        QCOMPARE(lines.size(), m->rowCount() + 1);
        for (int c = 0; c < shown.columns.size(); ++c) {
            QCOMPARE(lines[0][c].toString(),
                     m->headerData(shown.columns[c], Qt::Horizontal).toString().trimmed());
            for (int r = 0; r < m->rowCount(); ++r)
                QCOMPARE(lines[r + 1][c].toString(), m->index(r, shown.columns[c]).data().toString());
        }
    }
};

QTEST_MAIN(TstGridExportMenu)
#include "tst_gridexportmenu.moc"
