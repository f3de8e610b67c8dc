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
        db_.exec(QStringLiteral("SELECT BKOD_BANKY, BUCET, UCET, KOD_BANKY, CAST(CASTKA AS CHAR) AS CASTKA, "
                                "MENA, VS, CAST(PORCIS AS CHAR) AS PORCIS, "
                                "ZAPLATIT FROM saldo_prikaz WHERE PRIKAZCISLO = ? AND CASTKA > 0 "
                                "ORDER BY id"),
                 {cipri});
    const Columns col(q);
    const int bkodBanky = col["BKOD_BANKY"], bucet = col["BUCET"], ucet = col["UCET"],
              kodBanky = col["KOD_BANKY"], castka = col["CASTKA"], mena = col["MENA"], vs = col["VS"],
              porcis = col["PORCIS"], zaplatit = col["ZAPLATIT"];
    QList<BankPayment> out;
    while (q.next()) {
        BankPayment p;
        p.ownBankCode = q.value(bkodBanky).toString();
        p.ownAccount = q.value(bucet).toString();
        p.account = q.value(ucet).toString();
        p.bankCode = q.value(kodBanky).toString();
        p.amount = Money::fromVariant(q.value(castka)).value_or(Money());
        p.currency = q.value(mena).toString();
        p.vs = q.value(vs).toString();
        p.porcis = q.value(porcis).toString();
        p.payDate = q.value(zaplatit).toDate();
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
