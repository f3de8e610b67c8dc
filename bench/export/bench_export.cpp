// Export benchmark: the order list of one year of N orders (every grid column) exported whole,
// as "Export do Excelu…" and "Export do CSV…" do it (the list read as one statement whose rows
// the server sends one by one, GridExport writing the file under a temporary name), beside the server writing
// the same columns of the same rows with SELECT ... INTO OUTFILE run by the mariadb client (its start
// included). Medians of 3 runs. Memory: the process's peak resident size during one export (the
// peak reset before it), at a quarter of the rows and at all of them; flat means about equal.
#include "BenchSupport.h"
#include "core/GridExport.h"
#include "core/OrderList.h"
#include "core/OrderListExport.h"
#include "core/OrderListModel.h"
#include "support/TestDb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Resets the peak resident size (Linux: "5" into clear_refs) and reads it back, in MiB.
void resetPeak() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}
double peakMiB() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

struct Run {
    double ms = 0;
    double peak = 0;
    qint64 bytes = 0;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 200000;
    const int runs = 3;
    TestDb t(QStringLiteral("bench_export"));
    Db& db = t.db();
    // Orders as the demo data has them: Czech names and places, amounts, a date, texts of dates.
    db.exec(
        QStringLiteral(
            "INSERT INTO obj (ROK, CISOBJ, CISLOC, DATUM, D_ADRESA, D_TELEFON, D_EMAIL, D_RAAL, POPIS, "
            "N_DATUM, N_MISTO, V_DATUM, V_MISTO, NC, MENA, PC, PROVIZE, ZISK, P_ADRESA, P_OBJED, P_TELEFON, "
            "P_EMAIL, P_ICO, CISLOFAKT) "
            "SELECT 2024, seq, CONCAT('24', LPAD(seq, 7, '0')), '2024-01-01' + INTERVAL (seq % 366) DAY, "
            "CONCAT('Dopravce Šťastný a syn s.r.o., Brno ', seq % 977), '+420 777 123 456', "
            "CONCAT('dispecink', seq % 977, '@dopravce.cz'), 'A', 'paletové zboží, 24 palet', "
            "CONCAT(1 + seq % 28, '.', 1 + seq % 12, '.2024 8:00'), 'Ostrava, Vítkovice, Ruská 2', "
            "CONCAT(1 + seq % 28, '.', 1 + seq % 12, '.2024'), 'Plzeň, Černice, Průmyslová 7', "
            "ROUND(8000 + (seq * 37) % 40000, 2), 'CZK', ROUND(9000 + (seq * 41) % 45000 + 0.5, 2), "
            "ROUND((seq % 300) * 1.25, 2), ROUND(1000 + (seq * 13) % 5000 + 0.25, 2), "
            "CONCAT('Plátce Žluťoučký a.s., Praha ', seq % 1999), CONCAT('OBJ-', seq), '+420 602 987 654', "
            "'fakturace@platce.cz', LPAD(seq % 99999999, 8, '0'), IF(seq % 4 = 0, '', CONCAT('24', seq)) "
            "FROM seq_1_to_") +
        QString::number(n));

    QTemporaryDir folder, server;
    QFile::setPermissions(server.path(), QFileDevice::Permissions(0x7777));
    QList<int> columns;
    QStringList titles, fields;
    for (int c = 0; c < OrderListModel::gridColumns().size(); ++c) {
        columns << c;
        titles << OrderListModel::gridColumns()[c].title.trimmed();
        fields << sqlIdentifier(OrderListModel::gridColumns()[c].field);
    }

    auto exportRun = [&](GridExport::Format format, int limit) {
        OrderList list(db, QStringLiteral("DU"));
        list.year = 2024;
        if (limit < n) {
            const auto filter =
                RowCondition::parseTerms(QStringLiteral(" and CISOBJ <= %1").arg(limit), list.columns());
            list.setGridFilter(*filter);
        }
        const QString path = folder.filePath(QStringLiteral("zakazky.") + GridExport::suffix(format));
        Run r;
        resetPeak();
        r.ms = bench::elapsedMs([&] {
            OrderListRows rows(db, list, list.condition(), columns, titles);
            if (!GridExport::write(format, path, QStringLiteral("Zakázky"), rows)) {
                std::fprintf(stderr, "export interrupted\n");
                std::exit(1);
            }
        });
        r.peak = peakMiB();
        r.bytes = QFileInfo(path).size();
        return r;
    };
    auto median = [&](GridExport::Format format) {
        QList<double> ms;
        Run last;
        for (int i = 0; i < runs; ++i) {
            last = exportRun(format, n);
            ms << last.ms;
        }
        last.ms = bench::median(ms);
        return last;
    };

    int outfile = 0;
    const double client = bench::medianMs(runs, [&] {
        const QString path = QDir(server.path()).filePath(QStringLiteral("obj_%1.csv").arg(outfile++));
        const QString sql =
            QStringLiteral("SELECT ") + fields.join(QStringLiteral(", ")) +
            QStringLiteral(" INTO OUTFILE '") + path +
            QStringLiteral("' CHARACTER SET utf8mb4 FIELDS TERMINATED BY ';' OPTIONALLY ENCLOSED BY "
                           "'\"' LINES TERMINATED BY '\\r\\n' FROM obj WHERE rok = 2024 "
                           "ORDER BY id DESC;\n");
        bench::clientMs(t.settings(), sql.toUtf8());
    });
    const qint64 outfileBytes = QFileInfo(QDir(server.path()).filePath(QStringLiteral("obj_0.csv"))).size();

    const double readOnly = bench::medianMs(runs, [&] {
        OrderList list(db, QStringLiteral("DU"));
        list.year = 2024;
        OrderListRows rows(db, list, list.condition(), columns, titles);
        QList<GridExport::Cell> row;
        while (rows.nextCells(row)) {
        }
    });
    const Run xlsx = median(GridExport::Format::Xlsx);
    const Run csv = median(GridExport::Format::CsvUtf8);
    const Run xlsxQuarter = exportRun(GridExport::Format::Xlsx, n / 4);
    const Run csvQuarter = exportRun(GridExport::Format::CsvUtf8, n / 4);

    std::printf("export of the order list, %d orders of one year, %lld columns\n", n,
                qlonglong(columns.size()));
    std::printf("  mariadb client, SELECT INTO OUTFILE  %8.0f ms   (%lld bytes)\n", client, outfileBytes);
    std::printf("  reading the list's rows alone        %8.0f ms\n", readOnly);
    std::printf("  XLSX                                 %8.0f ms   ratio %.2f   (%lld bytes)\n", xlsx.ms,
                xlsx.ms / client, xlsx.bytes);
    std::printf("  CSV UTF-8                            %8.0f ms   ratio %.2f   (%lld bytes)\n", csv.ms,
                csv.ms / client, csv.bytes);
    std::printf("  peak memory, XLSX: %.0f MiB at %d rows, %.0f MiB at %d rows\n", xlsxQuarter.peak, n / 4,
                xlsx.peak, n);
    std::printf("  peak memory, CSV:  %.0f MiB at %d rows, %.0f MiB at %d rows\n", csvQuarter.peak, n / 4,
                csv.peak, n);
    return 0;
}
