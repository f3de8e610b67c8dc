#include "payments/BankOrderFiles.h"

#include "payments/AboWriter.h"
#include "payments/BankFile.h"
#include "payments/CfdWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>
#include <thread>

QList<BankPayment> BankOrderFiles::batch(int cipri) {
    // Read row by row as the server's texts: a batch has thousands of rows and the files want
    // texts, so nothing goes through the driver's values.
    StreamedQuery q(
        db_,
        QStringLiteral("SELECT BKOD_BANKY, BUCET, UCET, KOD_BANKY, CASTKA, MENA, VS, PORCIS, ZAPLATIT "
                       "FROM saldo_prikaz WHERE PRIKAZCISLO = ? AND CASTKA > 0 ORDER BY id"),
        {cipri});
    const int ownBankCode = q.column("BKOD_BANKY"), ownAccount = q.column("BUCET"),
              account = q.column("UCET"), bankCode = q.column("KOD_BANKY"), amount = q.column("CASTKA"),
              currency = q.column("MENA"), vs = q.column("VS"), porcis = q.column("PORCIS"),
              payDate = q.column("ZAPLATIT");
    const auto text = [&q](int field) { return QString::fromUtf8(q.data(field), qsizetype(q.size(field))); };
    QList<BankPayment> out;
    while (q.next()) {
        BankPayment& p = out.emplaceBack();
        p.ownBankCode = text(ownBankCode);
        p.ownAccount = text(ownAccount);
        p.account = text(account);
        p.bankCode = text(bankCode);
        p.amount = Money::parse(text(amount)).value_or(Money());
        p.currency = text(currency);
        p.vs = text(vs);
        p.porcis = text(porcis);
        p.payDate = QDate::fromString(text(payDate), Qt::ISODate);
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
