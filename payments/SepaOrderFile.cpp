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
    o.msgId = head.value(0).toString();
    o.pmtInfId = SepaWriter::pmtInfId(n);
    o.created = head.value(1).toDateTime();
    QSqlQuery own =
        db_.exec(QStringLiteral("SELECT IBAN, BIC FROM faktbu WHERE MENA = 'EUR' ORDER BY id LIMIT 1"));
    if (!own.next())
        return Result<SepaOrder>::fail(QStringLiteral("Není zadán vlastní účet v EUR (okno Kurz, měny), "
                                                      "soubor SEPA nelze vytvořit."));
    o.debtorName = firmName;
    o.debtorIban = own.value(0).toString();
    o.debtorBic = own.value(1).toString();
    QSqlQuery q =
        db_.exec(QStringLiteral("SELECT DODAVATEL, IBAN, BIC, CAST(CASTKA AS CHAR), VS, ZAPLATIT "
                                "FROM saldo_prikaz WHERE PRIKAZCISLO = ? AND CASTKA > 0 ORDER BY id"),
                 {n});
    int i = 0;
    while (q.next()) {
        SepaTransfer t;
        t.endToEndId = SepaWriter::endToEndId(n, ++i);
        t.creditorName = q.value(0).toString();
        t.iban = q.value(1).toString();
        t.bic = q.value(2).toString();
        t.amount = Money::fromVariant(q.value(3)).value_or(Money());
        t.remittance = q.value(4).toString();
        if (!o.executionDate.isValid())
            o.executionDate = q.value(5).toDate();
        o.transfers.append(t);
    }
    return Result<SepaOrder>::ok(o);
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
