#include "payments/SepaOrderFile.h"

#include "common/DorvaIni.h"
#include "payments/BankFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

bool SepaOrderFile::isSepaBatch(int n) {
    return db_.scalar(QStringLiteral("SELECT 1 FROM saldo_prikaz_sepa WHERE PRIKAZCISLO = ?"), {n}).isValid();
}

Result<SepaOrder> SepaOrderFile::order(int n, const QString& firmName) {
    SepaOrder o;
    QSqlQuery head =
        db_.exec(QStringLiteral("SELECT MSGID, VYTVORENO FROM saldo_prikaz_sepa WHERE PRIKAZCISLO = ?"), {n});
    if (!head.next())
        return Result<SepaOrder>::fail(QStringLiteral("Dávka č. ") + QString::number(n) +
                                       QStringLiteral(" není příkazem v EUR, soubor SEPA nelze vytvořit."));
    const Columns headCol(head);
    o.msgId = headCol.value("MSGID").toString();
    o.pmtInfId = SepaWriter::pmtInfId(n);
    o.created = headCol.value("VYTVORENO").toDateTime();
    QSqlQuery own =
        db_.exec(QStringLiteral("SELECT IBAN, BIC FROM faktbu WHERE MENA = 'EUR' ORDER BY id LIMIT 1"));
    if (!own.next())
        return Result<SepaOrder>::fail(QStringLiteral("Není zadán vlastní účet v EUR (okno Kurz, měny), "
                                                      "soubor SEPA nelze vytvořit."));
    o.debtorName = firmName;
    const Columns ownCol(own);
    o.debtorIban = ownCol.value("IBAN").toString();
    o.debtorBic = ownCol.value("BIC").toString();

    // The amount in whole cents (CASTKA has two places), so that no row parses decimal text; the
    // requested date is the batch's, the same on every row.
    QSqlQuery q = db_.exec(
        QStringLiteral("SELECT DODAVATEL, IBAN, BIC, CAST(CASTKA * 100 AS SIGNED) AS CENTY, VS, "
                       "ZAPLATIT FROM saldo_prikaz WHERE PRIKAZCISLO = ? AND CASTKA > 0 ORDER BY id"),
        {n});
    const Columns col(q);
    const int dodavatel = col["DODAVATEL"], iban = col["IBAN"], bic = col["BIC"], centy = col["CENTY"],
              vs = col["VS"], zaplatit = col["ZAPLATIT"];
    if (q.size() > 0)
        o.transfers.reserve(q.size());
    int i = 0;
    while (q.next()) {
        SepaTransfer& t = o.transfers.emplace_back();
        t.endToEndId = SepaWriter::endToEndId(n, ++i);
        t.creditorName = q.value(dodavatel).toString();
        t.iban = q.value(iban).toString();
        t.bic = q.value(bic).toString();
        t.amount = Money::fromUnits(q.value(centy).toLongLong() * (Money::kScale / 100));
        t.remittance = q.value(vs).toString();
        if (!o.executionDate.isValid())
            o.executionDate = q.value(zaplatit).toDate();
    }
    return Result<SepaOrder>::ok(std::move(o));
}

Result<QString> SepaOrderFile::write(int n, const QString& bankFolder, const QString& firmName) {
    const Result<SepaOrder> o = order(n, firmName);
    if (!o)
        return Result<QString>::fail(o.error());
    const Result<QByteArray> doc = SepaWriter::document(*o);
    if (!doc)
        return Result<QString>::fail(doc.error());
    const QString folder = bankFolder.isEmpty() ? QDir::currentPath() : bankFolder;
    if (!QFileInfo(folder).isDir())
        return Result<QString>::fail(QStringLiteral("Složka pro banku ") + QDir::toNativeSeparators(folder) +
                                     QStringLiteral(" neexistuje (Nastavení programu, cesta KB).\r"
                                                    "Soubor SEPA nebyl vytvořen."));
    const QString path = DorvaIni::withSeparator(folder) + fileName(n);
    if (Result<void> r = writeBankFile(path, *doc); !r)
        return Result<QString>::fail(r.error() + QStringLiteral("\rSoubor SEPA nebyl vytvořen."));
    db_.exec(QStringLiteral("UPDATE saldo_prikaz_sepa SET SOUBOR = ?, ZAPSANO = NOW() WHERE PRIKAZCISLO = ?"),
             {QDir::toNativeSeparators(path), n});
    return Result<QString>::ok(path);
}
