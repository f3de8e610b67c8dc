// SEPA file benchmark: one stored batch of N payments in EUR written as its pain.001.001.03 file
// (SepaOrderFile::write: reading the batch and the firm's account, the IBAN and BIC checks, the
// transliteration, the XML, the temporary file synced to disk and renamed, the record), beside the
// server writing the same rows as the file's transfer elements with SELECT ... INTO OUTFILE: run
// by the mariadb client (its start included), the same with the client's file synced to disk
// after it (the server never syncs an OUTFILE, our file is synced before it gets its name), and
// over the program's own connection. The four take turns within each of 9 rounds, the first of
// them changing from round to round, so that a change in the shared machine's load meets all
// alike; each figure is the median of its 9 runs. Needs the DORVA_TEST_DB_* server (./test or
// scripts/testdb.sh).
#include "BenchSupport.h"
#include "payments/BankFile.h"
#include "payments/SepaOrderFile.h"
#include "support/TestDb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

#include <unistd.h>

namespace {

QString outfilePath(const QString& folder, int run) {
    return QDir(folder).filePath(QStringLiteral("sepa_%1.xml").arg(run));
}

// The transfers' elements made by the server from the same rows.
QString outfileStatement(const QString& folder, int run) {
    const QString file = outfilePath(folder, run);
    return QStringLiteral(
               "SELECT CONCAT('<CdtTrfTxInf><PmtId><EndToEndId>PRIKAZ1-', id, '</EndToEndId></PmtId>"
               "<Amt><InstdAmt Ccy=\"EUR\">', CASTKA, '</InstdAmt></Amt>', "
               "IF(BIC <> '', CONCAT('<CdtrAgt><FinInstnId><BIC>', BIC, '</BIC></FinInstnId></CdtrAgt>'), "
               "''), "
               "'<Cdtr><Nm>', DODAVATEL, '</Nm></Cdtr><CdtrAcct><Id><IBAN>', IBAN, '</IBAN></Id></CdtrAcct>"
               "<RmtInf><Ustrd>', VS, '</Ustrd></RmtInf></CdtTrfTxInf>') INTO OUTFILE '") +
           file + QStringLiteral("' FROM saldo_prikaz WHERE PRIKAZCISLO = 1 AND CASTKA > 0 ORDER BY id");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    const int runs = 9;
    TestDb t(QStringLiteral("bench_sepa"));
    Db& db = t.db();
    db.exec(QStringLiteral("SET @uhrady_odlozit = 1"));
    db.exec(QStringLiteral("INSERT INTO faktbu (BANKA, UCET, IBAN, BIC, MENA, KURZ) VALUES ('KB EUR', "
                           "'43-1234560217/0100', 'CZ7601000000431234560217', 'KOMBCZPP', 'EUR', 25)"));
    db.exec(QStringLiteral(
                "INSERT INTO saldo_prikaz (PORCIS, DODAVATEL, CISLOUCTU, VS, CASTKA, MENA, ZAPLATIT, BUCET, "
                "BKOD_BANKY, PRIKAZCISLO, KOD_BANKY, UCET, IBAN, BIC) "
                "SELECT 202400000 + seq, CONCAT('Dopravce Šťastný & syn č. ', seq), '', CONCAT('RE/', seq), "
                "ROUND(seq * 13.37 % 25000 + 1, 2), 'EUR', '2024-06-17', '43-1234560217', '0100', 1, '', '', "
                "IF(seq % 2 = 0, 'DE89370400440532013000', 'PL61109010140000071219812874'), "
                "IF(seq % 2 = 0, 'COBADEFFXXX', '') FROM seq_1_to_") +
            QString::number(n));
    db.exec(QStringLiteral("INSERT INTO saldo_prikaz_sepa (PRIKAZCISLO, MSGID, POCET, CASTKA) SELECT 1, "
                           "'PRIKAZ1', COUNT(*), SUM(CASTKA) FROM saldo_prikaz WHERE PRIKAZCISLO = 1"));

    QTemporaryDir bank, server;
    QFile::setPermissions(server.path(), QFileDevice::Permissions(0x7777));
    SepaOrderFile sepa(db);
    QString path;
    int run = 0;
    const std::function<void()> work[] = {
        [&] {
            const Result<QString> r = sepa.write(1, bank.path(), QStringLiteral("Spedice Halux s.r.o."));
            if (!r) {
                std::fprintf(stderr, "%s\n", qPrintable(r.error()));
                std::exit(1);
            }
            path = *r;
        },
        [&] {
            bench::clientMs(t.settings(),
                            (outfileStatement(server.path(), run++) + QStringLiteral(";\n")).toUtf8());
        },
        [&] {
            const int file = run++;
            bench::clientMs(t.settings(),
                            (outfileStatement(server.path(), file) + QStringLiteral(";\n")).toUtf8());
            QFile f(outfilePath(server.path(), file));
            if (!f.open(QIODevice::ReadOnly) || ::fdatasync(f.handle()) != 0) {
                std::fprintf(stderr, "cannot sync %s\n", qPrintable(f.fileName()));
                std::exit(1);
            }
        },
        [&] { db.exec(outfileStatement(server.path(), run++)); }};
    constexpr int kinds = int(std::size(work));
    QList<double> ms[kinds];
    for (int round = 0; round < runs; ++round)
        for (int k = 0; k < kinds; ++k) {
            const int which = (round + k) % kinds;
            ms[which] << bench::elapsedMs(work[which]);
        }
    const auto spread = [](QList<double> v) {
        std::sort(v.begin(), v.end());
        return QStringLiteral("%1 to %2").arg(v.first(), 0, 'f', 1).arg(v.last(), 0, 'f', 1);
    };
    const double ours = bench::median(ms[0]), client = bench::median(ms[1]),
                 clientSynced = bench::median(ms[2]), sameConnection = bench::median(ms[3]);

    const qint64 bytes = QFileInfo(path).size();
    const double readOnly =
        bench::medianMs(runs, [&] { (void)sepa.order(1, QStringLiteral("Spedice Halux")); });
    const Result<SepaOrder> order = sepa.order(1, QStringLiteral("Spedice Halux s.r.o."));
    const double documentOnly = bench::medianMs(runs, [&] { (void)SepaWriter::document(*order); });
    const QByteArray document = *SepaWriter::document(*order);
    const double fileOnly = bench::medianMs(runs, [&] { (void)writeBankFile(path, document); });

    std::printf("SEPA file of %d payments in EUR (%lld bytes), medians of %d interleaved rounds\n", n, bytes,
                runs);
    std::printf("  dorva SepaOrderFile::write              %8.1f ms   (%s)\n", ours,
                qPrintable(spread(ms[0])));
    std::printf("  mariadb client, SELECT INTO OUTFILE     %8.1f ms   ratio %.2f   (%s)\n", client,
                ours / client, qPrintable(spread(ms[1])));
    std::printf("  the same, its file then synced          %8.1f ms   ratio %.2f   (%s)\n", clientSynced,
                ours / clientSynced, qPrintable(spread(ms[2])));
    std::printf("  same statement on the same connection   %8.1f ms   ratio %.2f\n", sameConnection,
                ours / sameConnection);
    std::printf("  of which dorva reading the batch        %8.1f ms\n", readOnly);
    std::printf("  of which the document (checks, XML)     %8.1f ms\n", documentOnly);
    std::printf("  of which the file (synced, renamed)     %8.1f ms\n", fileOnly);
    return 0;
}
