// The order list on a large database, each figure beside a plain Qt model (QSqlQueryModel and
// a QTableView on the same connection) doing the same work:
//   - the rebuild (release of the marks, first page, stops of the current order, first screen
//     painted; the sums follow it and are not counted) against the plain model running the same
//     statements: what our own code costs;
//   - the first screen against the plain model loading the whole year with the statement the
//     list used before it was read in pages (every column of obj, newest first);
//   - the jump to the end of the year (Ctrl+End: the rest read at once, the last screen
//     painted) against the plain model reading the whole year and painting its last screen.
//
//   bench_orderlist <host> <port> <user> <database> [year]   (password in MYSQL_PWD)
#include "BenchSupport.h"
#include "common/Db.h"
#include "core/OrderListModel.h"
#include "core/Startup.h"
#include "core/ui/Unit1.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSpinBox>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTest>
#include <cstdio>
#include <functional>

namespace {
constexpr int Rounds = 7;

// The list statement before the list was read in pages.
const char* const WholeYearBefore =
    "SELECT obj.*, fauhr.cfakt AS cfakt, (SELECT p.cfakt FROM pri_fakt p WHERE p.cisloc = obj.cisloc) AS pfa "
    "FROM obj LEFT JOIN fauhr ON fauhr.cfakt = obj.CISLOFAKT WHERE `rok` = ? order by id DESC";

void paint(QTableView& view) {
    view.viewport()->repaint();
}

void line(const char* what, double ours, double theirs, const char* aim) {
    std::printf("  %-44s %9.1f ms  plain %9.1f ms  ratio %6.3f  (aim: %s)\n", what, ours, theirs,
                ours / theirs, aim);
}
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const ConnectionSettings s =
        bench::connectionFromArgs(argc, argv, "bench_orderlist <host> <port> <user> <database> [year]", 1);
    const int year = argc == 6 ? QString::fromLocal8Bit(argv[5]).toInt() : 2024;

    bench::ProgramSession program(s);
    Db& db = program.db;
    Startup::rebuildFauhr(db); // read by the statement of the whole year as before
    // The rebuild writes a table of the size of the invoices: its pages are written out before
    // anything is measured, or their flushing would weigh on the larger database's figures.
    const double flushedMs = bench::waitForQuietServer(db, 30000, true);
    TForm1 w(program.session);
    w.resize(1400, 900);
    w.show();
    auto* spin = w.findChild<QSpinBox*>(QStringLiteral("RxSpinEdit1"));
    auto* grid = w.findChild<QTableView*>(QStringLiteral("DBGrid1"));
    auto* model = static_cast<OrderListModel*>(grid->model());
    spin->setValue(year);

    // The plain model: one table view of the same size on the same connection.
    QTableView plainView;
    plainView.resize(grid->size());
    QSqlQueryModel plain, stops1, stops2;
    plainView.setModel(&plain);
    plainView.show();
    // Both windows on screen, so that a repaint really paints.
    if (!QTest::qWaitForWindowExposed(&w) || !QTest::qWaitForWindowExposed(&plainView)) {
        std::fprintf(stderr, "the windows were not shown\n");
        return 1;
    }
    plainView.resize(grid->size()); // the grid as the window's layout made it
    QCoreApplication::processEvents();
    OrderList list(db, s.cisloPC);
    list.year = year;
    const RowCondition condition = list.condition();
    const OrderList::Statement firstPage = list.pageStatement(condition, {}, 201);
    const OrderList::Statement wholeYear = list.listStatement(condition);

    auto samePlain = [&] {
        list.releaseMarks();
        plain.setQuery(db.select(firstPage.sql, firstPage.binds));
        const QString cisloc = plain.data(plain.index(0, 25)).toString();
        stops1.setQuery(
            db.select(QStringLiteral("SELECT PORADI, N_MISTO FROM obj_nakla WHERE cisloc=? ORDER BY poradi"),
                      {cisloc}));
        stops2.setQuery(db.select(
            QStringLiteral("SELECT PORADI, V_MISTO, PCR FROM obj_vykla WHERE cisloc=? ORDER BY poradi"),
            {cisloc}));
        paint(plainView);
    };
    auto wholePlain = [&](const QString& sql, const QVariantList& binds, bool toEnd) {
        plain.setQuery(db.select(sql, binds));
        if (toEnd) {
            while (plain.canFetchMore())
                plain.fetchMore();
            plainView.scrollToBottom();
        }
        paint(plainView);
    };
    auto ctrlEnd = [&] {
        grid->setFocus();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
        QApplication::sendEvent(grid, &press);
        paint(*grid);
    };

    // Each figure starts from empty models: letting go of the rows read before is left out.
    // The plain model reading the whole year as before runs last: walking the primary key it
    // pushes the year's index out of the server's cache on the larger database.
    // The sums follow the first screen (in the window on the next turn of the event loop); they
    // are left out of both and finished here, untimed.
    // Each run starts on a quiet server (purge of the previous run done).
    auto empty = [&] {
        while (w.sumsPending())
            QCoreApplication::processEvents();
        list.spoctiZ(condition);
        model->clear();
        plain.clear();
        bench::waitForQuietServer(db);
    };
    // Medians of Rounds runs after one run that warms the caches and is not counted.
    auto measure = [&](const std::function<void()>& work) {
        QList<double> times;
        for (int round = 0; round <= Rounds; ++round) {
            empty();
            const double t = bench::elapsedMs(work);
            if (round > 0)
                times << t;
        }
        return bench::median(times);
    };
    // Ours and the plain model alternate, round 0 not counted.
    auto pair = [&](const std::function<void()>& a, const std::function<void()>& b) {
        QList<double> ta, tb;
        for (int round = 0; round <= Rounds; ++round) {
            empty();
            const double x = bench::elapsedMs(a);
            empty();
            const double y = bench::elapsedMs(b);
            if (round > 0) {
                ta << x;
                tb << y;
            }
        }
        return std::pair{bench::median(ta), bench::median(tb)};
    };
    const auto [ours, same] = pair(
        [&] {
            w.UdelejSQL();
            paint(*grid);
        },
        samePlain);
    int listed = 0;
    const auto [oursEnd, sameEnd] = pair(
        [&] {
            w.UdelejSQL();
            ctrlEnd();
            listed = model->rowCount();
        },
        [&] { wholePlain(wholeYear.sql, wholeYear.binds, true); });
    const double before = measure([&] { wholePlain(QString::fromLatin1(WholeYearBefore), {year}, false); });
    const double beforeEnd = measure([&] { wholePlain(QString::fromLatin1(WholeYearBefore), {year}, true); });
    const qint64 total = db.scalar(QStringLiteral("SELECT COUNT(*) FROM obj")).toLongLong();

    std::printf("order list, year %d: %d of %lld orders (median of %d)\n", year, listed, total, Rounds);
    std::printf("  (waited %.1f s for the pages written by fauhr's rebuild)\n", flushedMs / 1000);
    line("rebuild, first screen / same statements", ours, same, "about 1");
    line("first screen / whole year as before", ours, before, "at most 0.1");
    line("jump to the end / whole year as before", oursEnd, beforeEnd, "within 1.2");
    line("jump to the end / whole year, same statement", oursEnd, sameEnd, "about 1");
    return listed > 0 ? 0 : 1;
}
