#include "payments/BankOrderFiles.h"

#include "payments/AboWriter.h"
#include "payments/BankFile.h"
#include "payments/CfdWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

QList<BankPayment> BankOrderFiles::batch(int cipri) {
    QSqlQuery q =
        db_.exec(QStringLiteral("SELECT BKOD_BANKY, BUCET, UCET, KOD_BANKY, CAST(CASTKA AS CHAR), MENA, VS, "
                                "CAST(PORCIS AS CHAR), "
                                "ZAPLATIT FROM saldo_prikaz WHERE PRIKAZCISLO = ? AND CASTKA > 0 "
                                "ORDER BY id"),
                 {cipri});
    QList<BankPayment> out;
    while (q.next()) {
        BankPayment p;
        p.ownBankCode = q.value(0).toString();
        p.ownAccount = q.value(1).toString();
        p.account = q.value(2).toString();
        p.bankCode = q.value(3).toString();
        p.amount = Money::fromVariant(q.value(4)).value_or(Money());
        p.currency = q.value(5).toString();
        p.vs = q.value(6).toString();
        p.porcis = q.value(7).toString();
        p.payDate = q.value(8).toDate();
        out.append(p);
    }
    return out;
}

Result<QString> BankOrderFiles::write(int cipri, const QString& programFolder, const QString& baseName,
                                      const QDate& today, const QString& firmName) {
    const QList<BankPayment> payments = batch(cipri);
    // Both files are checked before either is written: a name or text the code page does not
    // have would reach the bank as another character.
    const QStringList aboLines = AboWriter::lines(payments, today, firmName);
    const QStringList cfdLines = CfdWriter::lines(payments, firmName);
    if (Result<void> r = checkBankFileLines(QStringLiteral("abo.txt"), aboLines); !r)
        return Result<QString>::fail(r.error());
    if (Result<void> r = checkBankFileLines(QStringLiteral("cfd.txt"), cfdLines); !r)
        return Result<QString>::fail(r.error());
    const QByteArray abo = bankFileBytes(aboLines);
    const QString aboPath = programFolder + QStringLiteral("abo.txt");
    if (Result<void> r = writeBankFile(aboPath, abo); !r)
        return Result<QString>::fail(r.error());
    if (Result<void> r = writeBankFile(programFolder + QStringLiteral("cfd.txt"), bankFileBytes(cfdLines));
        !r)
        return Result<QString>::fail(r.error());

    const QString kpc = baseName + QStringLiteral(".kpc");
    const QString bankFolder = QFileInfo(kpc).absolutePath();
    if (!QFileInfo(bankFolder).isDir())
        return Result<QString>::fail(
            QStringLiteral("Složka pro banku ") + QDir::toNativeSeparators(bankFolder) +
            QStringLiteral(" neexistuje.\rSoubor pro banku nebyl vytvořen, abo.txt zůstal "
                           "ve složce programu."));
    if (Result<void> r = writeBankFile(kpc, abo); !r)
        return Result<QString>::fail(r.error() +
                                     QStringLiteral("\rSoubor pro banku nebyl vytvořen, abo.txt zůstal "
                                                    "ve složce programu."));
    // The bank's copy keeps the time of abo.txt.
    QFile copy(kpc);
    if (copy.open(QIODevice::ReadWrite))
        copy.setFileTime(QFileInfo(aboPath).lastModified(), QFileDevice::FileModificationTime);
    return Result<QString>::ok(kpc);
}
