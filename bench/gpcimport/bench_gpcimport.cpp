// The statement import and the issued-invoice balance on generated data of realistic size:
//  - a GPC statement of 10 000 credits against 10 000 invoices read, matched and booked in one
//    transaction (no review, no question, no archive), beside the mariadb client loading the
//    same 10 000 rows into saldo_vypis with LOAD DATA LOCAL INFILE;
//  - the refresh of the balance window over 100 000 invoices (totals, list, first screen
//    painted), beside the client running the same two statements.
//
//   bench_gpcimport <host> <port> <user> <database>   (password in MYSQL_PWD)
#include "BenchSupport.h"
#include "common/Db.h"
#include "core/PickList.h"
#include "payments/StatementImport.h"
#include "payments/ui/SaldoModels.h"
#include "payments/ui/TFsaldo.h"

#include <QApplication>
#include <QFile>
#include <QSqlQuery>
#include <QStringEncoder>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>

#include <cstdio>

namespace {
constexpr int Items = 10000;
constexpr int Invoices = 100000;
constexpr int Rounds = 11;

QString cfakt(int i) {
    return QStringLiteral("24%1").arg(i, 7, 10, QChar(u'0'));
}

// Positions as the bank writes them (1-based).
void put(QString& line, int pos, const QString& text) {
    if (line.size() < pos - 1 + text.size())
        line = line.leftJustified(pos - 1 + text.size(), u' ');
    line.replace(pos - 1, text.size(), text);
}

// The invoices: every tenth of the first Items in EUR, amounts 100.00 + i haléře.
void makeInvoices(Db& db, int first, int end) {
    for (int from = first; from < end; from += 2000) {
        QString sql =
            QStringLiteral("INSERT INTO fakt (CFAKT, ODB1, VYSTAVENI, ZAOK, SUMA_FA, MENA, KURZ) VALUES ");
        for (int i = from; i < from + 2000; ++i) {
            const QString amount = QString::number(10000 + i % 50000) + QStringLiteral("/100");
            sql += (i > from ? QStringLiteral(",") : QString()) + QStringLiteral("('") + cfakt(i) +
                   QStringLiteral("','Odběratel ") + QString::number(i) + QStringLiteral("','2024-") +
                   QString::number(1 + i % 12) + QStringLiteral("-15',") + amount + u',' + amount +
                   (i % 10 == 0 ? QStringLiteral(",'EUR',25") : QStringLiteral(",'CZK',1")) + u')';
        }
        db.exec(sql);
    }
}

// Credits for the first Items invoices: most of them the whole amount, every seventh a haléř
// less, every thirteenth to an unknown symbol.
QByteArray statement() {
    QString header = QStringLiteral("074");
    put(header, 4, QStringLiteral("0000000123456789"));
    put(header, 106, QStringLiteral("042"));
    put(header, 109, QStringLiteral("150624"));
    QStringList lines{header};
    for (int i = 0; i < Items; ++i) {
        QString l = QStringLiteral("075");
        put(l, 4, QStringLiteral("0000000123456789"));
        put(l, 20, QStringLiteral("0000000000987654"));
        put(l, 36, QStringLiteral("%1").arg(i, 13, 10, QChar(u'0')));
        const int halere = 10000 + i % 50000 - (i % 7 == 0 ? 1 : 0);
        put(l, 49, QStringLiteral("%1").arg(halere, 12, 10, QChar(u'0')));
        put(l, 61, QStringLiteral("2"));
        put(l, 62, i % 13 == 0 ? QStringLiteral("0999999999") : u'0' + cfakt(i));
        put(l, 74, QStringLiteral("0800"));
        put(l, 78, QStringLiteral("0308"));
        put(l, 82, QStringLiteral("0000000000"));
        put(l, 98, QStringLiteral("PLATCE %1").arg(i).leftJustified(20, u' '));
        put(l, 120, i % 10 == 0 ? QStringLiteral("978") : QStringLiteral("203"));
        put(l, 123, QStringLiteral("140624"));
        lines << l;
    }
    QStringEncoder enc("windows-1250");
    return enc(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

// The balance's column search is not measured.
struct NoPicker : Picker {
    QString pick(const PickRequest&) override { return {}; }
};

// The bookings of the last round taken away and the totals set back to unpaid, with the payment
// triggers' per-row totals switched off (they would move every total back one by one, seconds of
// work whose old row versions the next round would still meet).
void clearBookings(Db& db) {
    db.exec(QStringLiteral("SET @uhrady_odlozit = 1"));
    for (const char* t : {"saldo_vypis", "saldo_vypisy", "saldo_b"})
        db.exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
    db.exec(QStringLiteral("UPDATE fakt SET UHRADA = 0, DATUMUHR = NULL WHERE UHRADA <> 0"));
    db.exec(QStringLiteral("SET @uhrady_odlozit = 0"));
}

// Waits, at most capMs, until the server is quiet (bench::waitForQuietServer: every old row
// version of the reset purged, no statement of another session running on the shared server),
// then has the tables' dirty pages written. So each timed side starts alike, rather than beside
// the purge or the page writes of the round before or another program's query; the client's
// load in particular would otherwise meet the purge of the rows just deleted from its table.
void waitQuiet(Db& db, int capMs = 5000) {
    const double waited = bench::waitForQuietServer(db, capMs);
    db.exec(QStringLiteral("FLUSH TABLES fakt, saldo_b, saldo_vypis, saldo_vypisy FOR EXPORT"));
    db.exec(QStringLiteral("UNLOCK TABLES"));
    if (qEnvironmentVariableIsSet("BENCH_GPC_VERBOSE"))
        std::fprintf(stderr, "  waited %.0f ms, history %lld, dirty pages after the flush %lld\n", waited,
                     qlonglong(bench::globalStatus(db, "Innodb_history_list_length")),
                     qlonglong(bench::globalStatus(db, "Innodb_buffer_pool_pages_dirty")));
}

// The rows of saldo_vypis as the import writes them, as a tab-separated file for LOAD DATA.
void writeTsv(Db& db, const QString& path) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    QSqlQuery q = db.exec(QStringLiteral(
        "SELECT CISLOVYPISU, DATUMVY, BUCET, BKOD_BANKY, UCET, CISLODOKLADU, CASTKA, MENA, TYP, VS, "
        "KOD_BANKY, KSYM, "
        "SSYMB, NAZEVPLATCE, DATUMUHR, PORCIS, POPIS, CISDOKLADU, PLATCE_OK, idPRIKAZU, KURZ, CASTKACZK, "
        "P078 FROM saldo_vypis ORDER BY id"));
    while (q.next()) {
        QStringList cells;
        for (int c = 0; c < 23; ++c)
            cells << q.value(c).toString();
        f.write(cells.join(u'\t').toUtf8() + '\n');
    }
}
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const ConnectionSettings s =
        bench::connectionFromArgs(argc, argv, "bench_gpcimport <host> <port> <user> <database>");
    bench::ProgramSession program(s);
    Db& db = program.db;
    QTemporaryDir& folder = program.folder;
    db.exec(QStringLiteral("DELETE FROM fakt"));
    db.exec(QStringLiteral("INSERT INTO faktbu (MENA, KURZ) VALUES ('EUR', 25.125)"));
    makeInvoices(db, 0, Items);
    const QString gpcPath = folder.filePath(QStringLiteral("vypis.GPC"));
    {
        QFile f(gpcPath);
        f.open(QIODevice::WriteOnly);
        f.write(statement());
    }

    // Import: read, working table, match, book in one transaction. The client's LOAD DATA of the
    // rows the import writes runs right after each import, so that both meet the same load of the
    // shared machine; the first import (untimed) gives those rows. Each side starts on a quiet
    // server: the reset before it is purged and its pages written (waitQuiet).
    const auto import = [&] {
        StatementImport imp(db, s.cisloPC);
        const Result<GpcStatement> st = imp.load(gpcPath);
        if (!st || !imp.book(*st)) {
            std::fprintf(stderr, "import failed: %s\n", qPrintable(st.error()));
            std::exit(1);
        }
    };
    clearBookings(db);
    import();
    const int booked = db.scalar(QStringLiteral("SELECT COUNT(*) FROM saldo_b")).toInt();
    const int ok = db.scalar(QStringLiteral("SELECT COUNT(*) FROM saldo_vypis WHERE POPIS = 'OK'")).toInt();
    const QString tsv = folder.filePath(QStringLiteral("vypis.tsv"));
    writeTsv(db, tsv);
    QList<double> ours, client, ratios;
    for (int round = 0; round < Rounds; ++round) {
        clearBookings(db);
        waitQuiet(db);
        ours << bench::elapsedMs(import);
        db.exec(QStringLiteral("DELETE FROM saldo_vypis"));
        waitQuiet(db);
        client.append(bench::clientMs(
            s,
            (QStringLiteral("LOAD DATA LOCAL INFILE '") + tsv +
             QStringLiteral("' INTO TABLE saldo_vypis CHARACTER SET utf8mb4 (CISLOVYPISU, "
                            "DATUMVY, BUCET, BKOD_BANKY, UCET, CISLODOKLADU, CASTKA, MENA, TYP, "
                            "VS, KOD_BANKY, KSYM, SSYMB, NAZEVPLATCE, DATUMUHR, PORCIS, POPIS, "
                            "CISDOKLADU, PLATCE_OK, idPRIKAZU, KURZ, CASTKACZK, P078);\n"))
                .toUtf8(),
            {QStringLiteral("--local-infile=1")}));
        ratios << ours.last() / client.last();
        if (qEnvironmentVariableIsSet("BENCH_GPC_VERBOSE"))
            std::fprintf(stderr, "round %d: %.1f ms against %.1f ms\n", round + 1, ours.last(),
                         client.last());
    }
    const double baseline = bench::clientMs(s, "SELECT 1;\n");
    std::printf("statement import, %d items against %d invoices\n", Items, Items);
    std::printf("  payments booked: %d, of them exact: %d\n", booked, ok);
    std::printf("  dorva read, match, book (median of %d): %8.1f ms\n", Rounds, bench::median(ours));
    std::printf("  mariadb LOAD DATA of the same rows:     %8.1f ms (of which start and login %.1f ms)\n",
                bench::median(client), baseline);
    std::printf("  ratio dorva / client:                   %8.2f   (aim: within 2)\n",
                bench::median(ours) / bench::median(client));
    std::sort(ratios.begin(), ratios.end());
    std::printf("  ratio per round: median %.2f, from %.2f to %.2f\n", bench::median(ratios), ratios.first(),
                ratios.last());

    // Balance refresh over all invoices.
    if (qEnvironmentVariableIsSet("BENCH_GPC_IMPORT_ONLY"))
        return 0;
    makeInvoices(db, Items, Invoices);
    NoPicker picker;
    TFsaldo w(program.session, picker);
    w.resize(1400, 900);
    w.show();
    QList<double> refresh, plain;
    for (int round = 0; round < Rounds; ++round) {
        refresh << bench::elapsedMs([&] {
            w.UdelejSQL();
            w.DBGrid1->viewport()->repaint();
        });
        const SqlStatement list = w.balances().listStatement();
        plain.append(bench::clientMs(
            s, (QStringLiteral("SELECT COALESCE(SUM(IF(MENA = 'CZK', ZAOK, 0)), 0), "
                               "COALESCE(SUM(IF(MENA = 'EUR', ZAOK, 0)), 0) FROM fakt WHERE true;\n") +
                list.sql + QStringLiteral(";\n"))
                   .toUtf8()));
    }
    std::printf("issued-invoice balance refresh, %d invoices (%d listed)\n", Invoices, w.model()->rowCount());
    std::printf("  dorva refresh, first screen (median of %d): %8.1f ms\n", Rounds, bench::median(refresh));
    std::printf("  mariadb client, same statements:         %8.1f ms\n", bench::median(plain));
    std::printf("  ratio dorva / client:                    %8.2f   (aim: within 1.5)\n",
                bench::median(refresh) / bench::median(plain));
    return 0;
}
