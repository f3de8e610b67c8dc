// Invoice write benchmark: one new invoice of 50 lines written by InvoiceStore::writeNew (the
// issue year's number, the recapitulation in CZK, fakt and fakt_rad, the orders marked: one
// transaction after the DDL of the working lines) beside the very statements it sends, recorded
// from one untimed write with their values written in, run as one script by the mariadb client
// (its start included) and over the program's own connection by Db::batch. The working tables
// (the payer's 50 orders claimed, lines, VAT, totals, header dates) are prepared before each
// run and not timed. Among 20 000 invoiced orders and 4 000 invoices of realistic size. Each
// figure is the median of the runs. Needs the DORVA_TEST_DB_* server (./test or
// scripts/testdb.sh).
#include "BenchSupport.h"
#include "TestSession.h"
#include "invoicing/InvoiceStore.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int Lines = 50;

// Payers 1..payers with Lines uninvoiced CZK orders each (the same prices for every payer), and
// 20 000 older orders invoiced on 4 000 invoices of 2023, five lines each.
void makeData(Db& db, int payers) {
    db.exec(QStringLiteral("INSERT INTO faktbu (BANKA, UCET, IBAN, BIC, MENA, KURZ) VALUES ('Fio banka', "
                           "'19-2000145399/0800', 'CZ6508000000192000145399', 'GIBACZPX', 'CZK', 1)"));
    db.exec(
        QStringLiteral("INSERT INTO platce (id, ICO, DIC, ADR1, ADR3, ADRPSC, ADR5, ADRESA, DNI) SELECT seq, "
                       "27082440 + seq, CONCAT('CZ', 27082440 + seq), CONCAT('Plátce č. ', seq), "
                       "'Škroupova 5', '59101', 'Žďár nad Sázavou', CONCAT('Plátce č. ', seq), 30 "
                       "FROM seq_1_to_") +
        QString::number(payers));
    db.exec(QStringLiteral(
        "INSERT INTO fakt (CFAKT, ICO, ODB1, VYSTAVENI, PLNENI, SPLATNOST, SUMA_FA, ZAOK, ROKD) SELECT "
        "230100000 + seq, 27082440 + seq % 100, 'Odběratel', '2023-01-01' + INTERVAL seq % 360 DAY, "
        "'2023-01-01' + INTERVAL seq % 360 DAY, '2023-02-01' + INTERVAL seq % 360 DAY, 6050, 6050, '2023' "
        "FROM seq_1_to_4000"));
    db.exec(QStringLiteral(
        "INSERT INTO obj (ROK, CISOBJ, CISLOC, DATUM, P_id, P_ICO, N_MISTO, V_MISTO, PC, MENAP, CISLOFAKT) "
        "SELECT 2024, seq, 2024 * 100000 + seq, '2024-01-01' + INTERVAL seq % 360 DAY, 1 + seq % 100, "
        "27082440 + seq % 100, 'Praha', 'Berlin', 1000, 'CZK', 230100000 + (seq + 4) DIV 5 "
        "FROM seq_1_to_20000"));
    db.exec(QStringLiteral("INSERT INTO fakt_rad (CFAKT, CISLOC, OBJEDNAVKA, TEXT, CENA, DAN, DPH, CELKEM) "
                           "SELECT CISLOFAKT, CISLOC, '', 'Praha - Berlin', 1000, 21, 210, 1210 FROM obj"));
    db.exec(QStringLiteral(
                "INSERT INTO obj (ROK, CISOBJ, CISLOC, DATUM, P_id, P_ICO, P_EMAIL, P_OBJED, N_MISTO, "
                "V_MISTO, PC, MENAP) SELECT 2024, 20000 + seq, 2024 * 100000 + 20000 + seq, '2024-06-01', "
                "1 + (seq - 1) DIV ?, 27082440 + 1 + (seq - 1) DIV ?, 'fakturace@platce.cz', "
                "CONCAT('OBJ-', seq), CONCAT('Nakládka ', seq % ?, ', Průmyslová, Brno'), "
                "CONCAT('Vykládka ', seq % ?, ', Hauptstraße, München'), 1000.33 + (seq % ?) * 13.37, 'CZK' "
                "FROM seq_1_to_") +
                QString::number(payers * Lines),
            {Lines, Lines, Lines, Lines, Lines});
}

// The working invoice of one payer as the window leaves it before "Uložit".
void prepare(InvoiceStore& store, Db& db, int payer) {
    const QString cisloc =
        db.scalar(QStringLiteral("SELECT MIN(CISLOC) FROM obj WHERE P_id = ? AND CISLOFAKT = ''"), {payer})
            .toString();
    store.prepareForPayer(cisloc);
    store.recompute();
    store.setHeader(QDate(2024, 6, 1), QDate(2024, 6, 14), QDate(2024, 7, 14), QStringLiteral("1"),
                    QStringLiteral("OBJ-X"));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = std::clamp(argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 15, 1, 33);
    TestSession t(QStringLiteral("bench_invoicewrite"));
    Db& db = t.db.db();
    makeData(db, 100);
    InvoiceStore store(db, t.session.cisloPC);

    int payer = 1;
    prepare(store, db, payer++);
    // The statements of one write, with their values written in.
    QList<SqlStatement> sent;
    db.recordStatements(&sent);
    store.writeNew(true);
    db.recordStatements(nullptr);
    QList<SqlStatement> statements;
    for (const SqlStatement& s : sent)
        statements.append({bench::inlined(db, s.sql, s.binds), {}});
    const QByteArray script = bench::script(db, statements);
    if (qEnvironmentVariableIsSet("BENCH_SHOW_SCRIPT"))
        std::fputs(script.constData(), stderr);

    QList<double> ours, client, batch;
    for (int i = 0; i < runs; ++i) {
        prepare(store, db, payer++);
        ours << bench::elapsedMs([&] { store.writeNew(true); });
        prepare(store, db, payer++);
        client << bench::clientMs(t.db.settings(), script);
        prepare(store, db, payer++);
        batch << bench::elapsedMs([&] { db.batch(statements); });
    }

    // Every write made the same invoice: numbered, its lines written, its orders marked.
    const int written = db.scalar(QStringLiteral("SELECT COUNT(*) FROM fakt WHERE ROKD = '2024'")).toInt();
    const int lines =
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM fakt_rad r JOIN fakt f ON f.CFAKT = r.CFAKT "
                                 "WHERE f.ROKD = '2024'"))
            .toInt();
    const int sums =
        db.scalar(QStringLiteral("SELECT COUNT(DISTINCT SUMA_FA, ZAOK, HALERE, SUMA_ZV, SUMA_DPHV, "
                                 "SUMA_Z0) FROM fakt WHERE ROKD = '2024'"))
            .toInt();
    const int left =
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM obj WHERE CISLOFAKT = '' AND P_id < ?"), {payer})
            .toInt();
    if (written != payer - 1 || lines != Lines * written || sums != 1 || left != 0)
        qFatal("expected %d invoices of %d lines with the same totals and no order left, found %d invoices, "
               "%d lines, %d totals, %d orders",
               payer - 1, Lines, written, lines, sums, left);

    const double o = bench::median(ours), c = bench::median(client), b = bench::median(batch);
    std::printf("invoice write, %d lines, %lld statements (median of %d):  %.1f ms\n", Lines,
                static_cast<long long>(statements.size()), runs, o);
    std::printf(
        "  mariadb client, same statements:                  %.1f ms   ratio %.2f  (aim: within 1.5)\n", c,
        o / c);
    std::printf("  same statements over our connection:              %.1f ms   ratio %.2f\n", b, o / b);
    return 0;
}
