// Bank files benchmark: one stored batch of N payments written as "abo.txt", "cfd.txt" and the
// bank's ".kpc" copy (BankOrderFiles::write, reading the batch included), beside the server
// writing the same rows, formatted as the three files' lines, with SELECT ... INTO OUTFILE: once
// run by the mariadb client (its start included) and once over the program's own connection.
// Each figure is the median of 7 interleaved rounds. Needs the DORVA_TEST_DB_* server (./test or
// scripts/testdb.sh).
#include "BenchSupport.h"
#include "common/Clock.h"
#include "payments/BankOrderFiles.h"
#include "support/TestDb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Where outfileStatements() writes its three files.
QStringList outfilePaths(const QString& folder, int run) {
    return {QDir(folder).filePath(QStringLiteral("abo_%1.txt").arg(run)),
            QDir(folder).filePath(QStringLiteral("kpc_%1.kpc").arg(run)),
            QDir(folder).filePath(QStringLiteral("cfd_%1.txt").arg(run))};
}

// The three files' lines made by the server from the same rows, each into a file of its own:
// abo.txt, cfd.txt and the bank's copy of abo.txt.
QStringList outfileStatements(const QString& folder, int run) {
    const QString where =
        QStringLiteral(" FROM saldo_prikaz WHERE PRIKAZCISLO = 1 AND CASTKA > 0 ORDER BY id");
    const QString abo = QDir(folder).filePath(QStringLiteral("abo_%1.txt").arg(run));
    const QString cfd = QDir(folder).filePath(QStringLiteral("cfd_%1.txt").arg(run));
    const QString kpc = QDir(folder).filePath(QStringLiteral("kpc_%1.kpc").arg(run));
    const QString aboLine = QStringLiteral(
        "SELECT CONCAT(UCET, ' ', ROUND(ABS(CASTKA) * 100), ' ', VS, ' ', KOD_BANKY, '0308 ', PORCIS) "
        "INTO OUTFILE '");
    return {
        aboLine + abo + QStringLiteral("' LINES TERMINATED BY '\\r\\n'") + where,
        // The bank's copy is abo.txt once more.
        aboLine + kpc + QStringLiteral("' LINES TERMINATED BY '\\r\\n'") + where,
        QStringLiteral(
            "SELECT CONCAT_WS('\\r\\n', CONCAT('HD:11 ', DATE_FORMAT(ZAPLATIT, '%y%m%d'), ' ', BKOD_BANKY, "
            "' ', id, ' ', KOD_BANKY), CONCAT('KC:', ROUND(ABS(CASTKA) * 100), ' 000000 ', MENA), "
            "CONCAT('UD:', REPLACE(BUCET, '-', ' ')), 'DI:Spedice Halux', CONCAT('UK: ', UCET), "
            "CONCAT('AK:', PORCIS), 'KI:abc', CONCAT('ZK:', VS)) INTO OUTFILE '") +
            cfd + QStringLiteral("' LINES TERMINATED BY '\\r\\n'") + where,
    };
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    const int runs = 7;
    TestDb t(QStringLiteral("bench_bankfiles"));
    Db& db = t.db();
    db.exec(QStringLiteral("SET @uhrady_odlozit = 1"));
    db.exec(QStringLiteral(
                "INSERT INTO saldo_prikaz (PORCIS, DODAVATEL, CISLOUCTU, VS, CASTKA, MENA, ZAPLATIT, BUCET, "
                "BKOD_BANKY, PRIKAZCISLO, KOD_BANKY, UCET) "
                "SELECT 202400000 + seq, CONCAT('Dopravce č. ', seq), CONCAT(IF(seq % 3 = 0, '19-', ''), "
                "2000145399 + seq, '/0800'), CONCAT('24', seq), ROUND(seq * 13.37 % 250000, 2), 'CZK', "
                "'2024-06-17', '208-6613095841', '0100', 1, '0800', CONCAT(IF(seq % 3 = 0, '19-', ''), "
                "2000145399 + seq) FROM seq_1_to_") +
            QString::number(n));

    QTemporaryDir program, bank, server;
    QFile::setPermissions(server.path(), QFileDevice::Permissions(0x7777));
    const QString base = bank.filePath(QStringLiteral("0100_240617_1030"));
    BankOrderFiles files(db);
    const auto write = [&] {
        const Result<QString> r =
            files.write(1, program.path() + u'/', base, QDate(2024, 6, 14), QStringLiteral("Spedice Halux"));
        if (!r) {
            std::fprintf(stderr, "%s\n", qPrintable(r.error()));
            std::exit(1);
        }
    };
    // The program syncs each file to the disk before it renames it; the server does not sync what
    // INTO OUTFILE writes. The client's side is measured as it is and with its three files synced
    // afterwards, the same durable files as ours.
    const auto syncFiles = [](const QStringList& paths) {
        for (const QString& path : paths) {
            const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
            if (fd < 0 || ::fsync(fd) != 0) {
                std::fprintf(stderr, "%s nelze synchronizovat\n", qPrintable(path));
                std::exit(1);
            }
            ::close(fd);
        }
    };
    write();
    // Rounds interleaved, so that a change of the machine's load meets every side alike.
    QList<double> ours, client, clientSynced, sameConnection, readOnly;
    int run = 0;
    for (int round = 0; round < runs; ++round) {
        ours << bench::elapsedMs(write);
        {
            const QStringList statements = outfileStatements(server.path(), run++);
            client << bench::clientMs(
                t.settings(), (statements.join(QStringLiteral(";\n")) + QStringLiteral(";\n")).toUtf8());
        }
        {
            const QStringList statements = outfileStatements(server.path(), run);
            const QStringList paths = outfilePaths(server.path(), run++);
            clientSynced << bench::elapsedMs([&] {
                bench::clientMs(t.settings(),
                                (statements.join(QStringLiteral(";\n")) + QStringLiteral(";\n")).toUtf8());
                syncFiles(paths);
            });
        }
        sameConnection << bench::elapsedMs([&] {
            for (const QString& s : outfileStatements(server.path(), run))
                db.exec(s);
            ++run;
        });
        readOnly << bench::elapsedMs([&] { (void)files.batch(1); });
    }
    const qint64 aboBytes = QFileInfo(program.filePath(QStringLiteral("abo.txt"))).size();
    const qint64 cfdBytes = QFileInfo(program.filePath(QStringLiteral("cfd.txt"))).size();
    const double o = bench::median(ours), c = bench::median(client), cs = bench::median(clientSynced),
                 sc = bench::median(sameConnection);

    std::printf("bank files of %d payments (abo.txt %lld bytes, cfd.txt %lld bytes, the .kpc copy)\n", n,
                aboBytes, cfdBytes);
    std::printf("  dorva BankOrderFiles::write (synced)    %8.1f ms   (medians of %d interleaved rounds)\n",
                o, runs);
    std::printf("  mariadb client, SELECT INTO OUTFILE     %8.1f ms   ratio %.2f\n", c, o / c);
    std::printf("  the same, its three files synced        %8.1f ms   ratio %.2f\n", cs, o / cs);
    std::printf("  same statements on the same connection  %8.1f ms   ratio %.2f\n", sc, o / sc);
    std::printf("  of which dorva reading the batch        %8.1f ms\n", bench::median(readOnly));
    return 0;
}
