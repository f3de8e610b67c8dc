// "Přehled" on a large database: the window opened for a year (its five statements, the four
// charts and tables built and painted) and its sums alone, each beside the mariadb client
// running the same five statements as one script (its start and login included) and beside the
// same statements sent one by one over the program's own connection.
//
//   bench_overview <host> <port> <user> <database> <year>   (password in MYSQL_PWD)
#include "BenchSupport.h"
#include "common/Db.h"
#include "core/Overview.h"
#include "core/OverviewStore.h"
#include "core/ui/TFprehled.h"

#include <QApplication>
#include <QChartView>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTableWidget>
#include <cstdio>

namespace {
constexpr int Rounds = 11;

class NoLinks : public OverviewLinks {
public:
    void showOrdersOfMonth(int, int) override {}
    void showReceivables(const RowCondition&, const QString&) override {}
    void showPayables(const RowCondition&, const QString&) override {}
};

void line(const char* what, double ours, double theirs, const char* against) {
    std::printf("  %-40s %8.1f ms  %-16s %8.1f ms  ratio %5.2f\n", what, ours, against, theirs,
                ours / theirs);
}
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const ConnectionSettings s =
        bench::connectionFromArgs(argc, argv, "bench_overview <host> <port> <user> <database> <year>", 1);
    const int year = argc == 6 ? QString::fromLocal8Bit(argv[5]).toInt() : 2024;
    bench::ProgramSession program(s);
    Db& db = program.db;
    const qlonglong orders = db.scalar(QStringLiteral("SELECT COUNT(*) FROM obj")).toLongLong();
    const QDate today = program.session.clock.today();
    const QList<SqlStatement> statements =
        OverviewStore::statements(QDate(year, 1, 1), QDate(year, 12, 31), today);
    const QByteArray script = bench::script(db, statements);
    bench::waitForQuietServer(db);

    NoLinks links;
    const auto openWindow = [&] {
        TFprehled w(program.session, links);
        w.SpinRok->setValue(year);
        w.resize(1400, 900);
        w.show();
        QCoreApplication::processEvents();
        for (QChartView* v : w.Charts)
            v->viewport()->repaint();
        if (w.Tables[0]->rowCount() != 12) {
            std::fprintf(stderr, "the overview was not filled\n");
            std::exit(1);
        }
        w.close();
    };
    const auto sums = [&] {
        Overview o(db, program.session.clock);
        o.year = year;
        o.refresh();
    };
    const auto sameConnection = [&] {
        for (const SqlStatement& st : statements) {
            QSqlQuery q = db.exec(st.sql, st.binds);
            while (q.next()) {
            }
        }
    };
    openWindow(); // warm: the indexes in the buffer pool, the chart library loaded
    const double window = bench::medianMs(Rounds, openWindow);
    const double ours = bench::medianMs(Rounds, sums);
    const double conn = bench::medianMs(Rounds, sameConnection);
    QList<double> clientRuns;
    for (int i = 0; i < Rounds; ++i)
        clientRuns << bench::clientMs(s, script);
    const double client = bench::median(clientRuns);

    std::printf("overview, year %d among %lld orders (median of %d)\n", year, orders, Rounds);
    line("window opened, charts painted", window, client, "mariadb client");
    line("its five statements (Overview::refresh)", ours, client, "mariadb client");
    line("its five statements (Overview::refresh)", ours, conn, "same connection");
    return 0;
}
