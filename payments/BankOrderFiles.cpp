#include "payments/BankOrderFiles.h"

#include "payments/AboWriter.h"
#include "payments/BankFile.h"
#include "payments/CfdWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include <optional>
#include <thread>

QList<BankPayment> BankOrderFiles::batch(int cipri) {
    QSqlQuery q =
        db_.exec(QStringLiteral("SELECT BKOD_BANKY, BUCET, UCET, KOD_BANKY, CAST(CASTKA AS CHAR) AS CASTKA, "
                                "MENA, VS, CAST(PORCIS AS CHAR) AS PORCIS, ZAPLATIT "
                                "FROM saldo_prikaz WHERE PRIKAZCISLO = ? AND CASTKA > 0 ORDER BY id"),
                 {cipri});
    const Columns col(q);
    const int ownBankCode = col["BKOD_BANKY"], ownAccount = col["BUCET"], account = col["UCET"],
              bankCode = col["KOD_BANKY"], amount = col["CASTKA"], currency = col["MENA"], vs = col["VS"],
              porcis = col["PORCIS"], payDate = col["ZAPLATIT"];
    QList<BankPayment> out;
    out.reserve(q.size() > 0 ? q.size() : 0);
    while (q.next()) {
        BankPayment& p = out.emplaceBack();
        p.ownBankCode = q.value(ownBankCode).toString();
        p.ownAccount = q.value(ownAccount).toString();
        p.account = q.value(account).toString();
        p.bankCode = q.value(bankCode).toString();
        p.amount = Money::fromVariant(q.value(amount)).value_or(Money());
        p.currency = q.value(currency).toString();
        p.vs = q.value(vs).toString();
        p.porcis = q.value(porcis).toString();
        p.payDate = q.value(payDate).toDate();
    }
    return out;
}

Result<QString> BankOrderFiles::write(int cipri, const QString& programFolder, const QString& baseName,
                                      const QDate& today, const QString& firmName) {
    const QList<BankPayment> payments = batch(cipri);
    // Both files are made side by side (their texts are independent) and checked before either
    // is written: a name or text the code page does not have would reach the bank as another
    // character.
    BankFileText abo(payments.size() * 50 + 200), cfd(payments.size() * 150);
    {
        std::thread other([&] { CfdWriter::write(cfd, payments, firmName); });
        AboWriter::write(abo, payments, today, firmName);
        other.join();
    }
    if (Result<void> r = abo.check(QStringLiteral("abo.txt")); !r)
        return Result<QString>::fail(r.error());
    if (Result<void> r = cfd.check(QStringLiteral("cfd.txt")); !r)
        return Result<QString>::fail(r.error());
    // Each file is synced before its rename; the two are written side by side, so that their
    // waits for the disk overlap.
    const QString aboPath = programFolder + QStringLiteral("abo.txt");
    std::optional<Result<void>> aboWritten, cfdWritten;
    {
        std::thread other(
            [&] { cfdWritten = writeBankFile(programFolder + QStringLiteral("cfd.txt"), cfd.bytes()); });
        aboWritten = writeBankFile(aboPath, abo.bytes());
        other.join();
    }
    if (!*aboWritten)
        return Result<QString>::fail(aboWritten->error());
    if (!*cfdWritten)
        return Result<QString>::fail(cfdWritten->error());

    const QString kpc = baseName + QStringLiteral(".kpc");
    const QString bankFolder = QFileInfo(kpc).absolutePath();
    if (!QFileInfo(bankFolder).isDir())
        return Result<QString>::fail(
            QStringLiteral("Složka pro banku ") + QDir::toNativeSeparators(bankFolder) +
            QStringLiteral(" neexistuje.\rSoubor pro banku nebyl vytvořen, abo.txt zůstal "
                           "ve složce programu."));
    if (Result<void> r = writeBankFile(kpc, abo.bytes()); !r)
        return Result<QString>::fail(r.error() +
                                     QStringLiteral("\rSoubor pro banku nebyl vytvořen, abo.txt zůstal "
                                                    "ve složce programu."));
    // The bank's copy keeps the time of abo.txt.
    QFile copy(kpc);
    if (copy.open(QIODevice::ReadWrite))
        copy.setFileTime(QFileInfo(aboPath).lastModified(), QFileDevice::FileModificationTime);
    return Result<QString>::ok(kpc);
}
