// One grid filter step on the order list of a large database: the second condition of a
// two-term filter is added from the context menu, the list is rebuilt and its first screen
// painted; beside the mariadb client running the same statements (release of the marks, the
// sums, the first page of the list) with the values written in.
//
//   bench_gridfilter <host> <port> <user> <database>   (password in MYSQL_PWD)
//
// The database must hold the demo data of bench/run (200 000 orders, 40 000 in 2024).
#include "BenchSupport.h"
#include "common/Db.h"
#include "core/OrderList.h"
#include "core/OrderListModel.h"
#include "core/ui/GridFilterMenu.h"
#include "core/ui/Unit1.h"

#include <QApplication>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTableView>
#include <algorithm>
#include <cstdio>

namespace {
constexpr int Year = 2024;
constexpr int Rounds = 7;
constexpr int FirstPage = 200; // the list's first page (OrderListModel)

int gridColumn(const QString& field) {
    const auto& c = OrderListModel::gridColumns();
    for (int i = 0; i < c.size(); ++i)
        if (c[i].field == field)
            return i;
    return 0;
}
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const ConnectionSettings s =
        bench::connectionFromArgs(argc, argv, "bench_gridfilter <host> <port> <user> <database>");
    bench::ProgramSession program(s);
    Db& db = program.db;
    TForm1 w(program.session);
    w.resize(1400, 900);
    w.show();
    w.findChild<QSpinBox*>(QStringLiteral("RxSpinEdit1"))->setValue(Year);
    w.UdelejSQL();
    auto* grid = w.findChild<QTableView*>(QStringLiteral("DBGrid1"));
    auto* model = static_cast<OrderListModel*>(grid->model());
    auto* menu = w.findChild<GridFilterMenu*>();

    // Orders in CZK dated on or before the newest order's date: most of the year.
    const int mena = gridColumn(QStringLiteral("MENA")), datum = gridColumn(QStringLiteral("DATUM"));
    QList<double> ours, client, same, release, sums, firstPage;
    qint64 listed = 0;
    QString script;
    for (int round = 0; round < Rounds; ++round) {
        menu->clearFilter();
        grid->setCurrentIndex(model->index(0, mena));
        menu->addCondition(RowCondition::Op::Eq);
        grid->setCurrentIndex(model->index(0, datum));
        // The steps before are done, their sums too: the step measured starts on a quiet list.
        while (w.sumsPending())
            QCoreApplication::processEvents();
        ours << bench::elapsedMs([&] {
            menu->addCondition(RowCondition::Op::Le);
            const int rows = std::min(model->rowCount(), 45);
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < model->columnCount(); ++c) {
                    model->data(model->index(r, c), Qt::DisplayRole);
                    model->data(model->index(r, c), Qt::ForegroundRole);
                }
            grid->viewport()->repaint();
            // The client runs the sums too: they follow the first screen here.
            while (w.sumsPending())
                QCoreApplication::processEvents();
        });

        // The same statements from the client.
        OrderList list(db, s.cisloPC);
        list.year = Year;
        list.setGridFilter(menu->filter().fragment());
        const RowCondition condition = list.condition();
        const OrderList::Statement page = list.pageStatement(condition, {}, FirstPage);
        script =
            QStringLiteral("UPDATE obj SET pcpracuje='' WHERE pcpracuje='DU';\n") +
            bench::inlined(
                db,
                QStringLiteral("SELECT COALESCE(SUM(zisk),0), COALESCE(SUM(provize),0), COUNT(*) FROM obj") +
                    condition.whereSql(),
                condition.binds()) +
            QStringLiteral(";\n") + bench::inlined(db, page.sql, page.binds) + QStringLiteral(";\n");
        client << bench::clientMs(s, script.toUtf8());
        // The same statements over the program's own connection, one after another, each read
        // to its end as the list reads it.
        const QString sumsSql =
            QStringLiteral("SELECT COALESCE(SUM(zisk),0), COALESCE(SUM(provize),0), COUNT(*) FROM obj") +
            condition.whereSql();
        const auto drain = [](QSqlQuery q) {
            while (q.next())
                q.value(0);
        };
        double r = 0, m = 0, p = 0;
        same << bench::elapsedMs([&] {
            r = bench::elapsedMs([&] {
                db.exec(QStringLiteral("UPDATE obj SET pcpracuje='' WHERE pcpracuje=?"), {s.cisloPC});
            });
            m = bench::elapsedMs([&] { drain(db.exec(sumsSql, condition.binds())); });
            p = bench::elapsedMs([&] { drain(db.exec(page.sql, page.binds)); });
        });
        release << r;
        sums << m;
        firstPage << p;
        listed = list.spoctiZ(condition).count;
    }
    const double baseline = bench::clientMs(s, "SELECT 1;\n");

    const double o = bench::median(ours), c = bench::median(client);
    std::printf("grid filter step on the order list, year %d\n", Year);
    std::printf("  filter: %s\n", qPrintable(menu->filter().filtrSQL1()));
    std::printf("  orders under the filter:       %8lld\n", static_cast<long long>(listed));
    std::printf("  dorva filter step (median of %d): %8.1f ms\n", Rounds, o);
    std::printf("  mariadb client, same SQL:       %8.1f ms (of which start and login %.1f ms)\n", c,
                baseline);
    const double same1 = bench::median(same);
    std::printf("  ratio dorva / client:           %8.2f\n", o / c);
    std::printf("  same SQL, program's connection: %8.1f ms (release %.1f, sums %.1f, first page %.1f)\n",
                same1, bench::median(release), bench::median(sums), bench::median(firstPage));
    std::printf("  ratio dorva / same connection:  %8.2f   (aim: within 1.0)\n", o / same1);
    return 0;
}
