#include "payments/PaymentOrderStore.h"

#include "common/Refusal.h"

#include <QSqlQuery>

PaymentOrderStore::PaymentOrderStore(Db& db, const QString& cisloPC)
    : db_(db), tables_(cisloPC), t_(tables_.sqlTable(QStringLiteral("pri"))) {}

void PaymentOrderStore::rebuild(const QDate& dueBy, bool keepEntered) {
    const QString pri2 = tables_.sqlTable(QStringLiteral("pri2"));
    const QString pri9 = tables_.sqlTable(QStringLiteral("pri9"));
    QList<SqlStatement> s;
    if (keepEntered)
        s += tables_.enteredAmounts();
    s += tables_.paymentsToOrder(dueBy);
    s += tables_.orderedAmounts();
    s +=
        {QStringLiteral("UPDATE ") + t_ + QStringLiteral(" p LEFT JOIN ") + pri2 +
             QStringLiteral(" q ON q.PORCIS = CAST(p.CISLOC AS UNSIGNED) SET p.PRIKAZANO = IFNULL(q.CA2, 0)"),
         {}};
    s += {QStringLiteral("DELETE FROM ") + t_ + QStringLiteral(" WHERE NCSD - UHRADA = PRIKAZANO"), {}};
    s += tables_.drop(QStringLiteral("pri2"));
    s += {QStringLiteral("UPDATE ") + t_ + QStringLiteral(" SET PC = 0, NC = NCSD - UHRADA - PRIKAZANO"), {}};
    if (keepEntered)
        s += {QStringLiteral("UPDATE ") + t_ + QStringLiteral(" p JOIN ") + pri9 +
                  QStringLiteral(" q ON q.CISLOC = p.CISLOC SET p.PC = q.PC"),
              {}};
    db_.batch(s);
}

void PaymentOrderStore::requireAccount(int id) {
    const QVariant ucet = db_.scalar(
        QStringLiteral("SELECT TRIM(IFNULL(UCET, '')) FROM ") + t_ + QStringLiteral(" WHERE id = ?"), {id});
    if (ucet.toString().isEmpty())
        throw Refusal(QStringLiteral("Nelze. Není bankovní účet"));
}

void PaymentOrderStore::setAmount(int id, const QString& column, Money value) {
    if (column != QLatin1String("PC") && column != QLatin1String("NC"))
        throw std::logic_error("only PC and NC take amounts");
    requireAccount(id);
    db_.exec(QStringLiteral("UPDATE ") + t_ + QStringLiteral(" SET ") + column +
                 QStringLiteral(" = ? WHERE id = ?"),
             {value.toString(2), id});
}

void PaymentOrderStore::payRemaining(int id) {
    requireAccount(id);
    const QVariant cisloc =
        db_.scalar(QStringLiteral("SELECT CISLOC FROM ") + t_ + QStringLiteral(" WHERE id = ?"), {id});
    db_.exec(QStringLiteral("UPDATE ") + t_ + QStringLiteral(" SET PC = NC WHERE CISLOC = ?"), {cisloc});
}

PaymentOrderStore::Totals PaymentOrderStore::totals() {
    QSqlQuery q = db_.exec(QStringLiteral("SELECT COUNT(*), IFNULL(SUM(PC), 0) FROM ") + t_ +
                           QStringLiteral(" WHERE PC > 0"));
    Totals t;
    if (q.next()) {
        t.count = q.value(0).toInt();
        t.sum = Money::fromVariant(q.value(1)).value_or(Money());
    }
    return t;
}

int PaymentOrderStore::lastBatch() {
    return db_.scalar(QStringLiteral("SELECT IFNULL(MAX(PRIKAZCISLO), 0) FROM saldo_prikaz")).toInt();
}

int PaymentOrderStore::writeBatch(const BankSettings& bank, const QDate& payDate) {
    // Run again from the start when it loses to another workstation's transaction.
    return retryOnConflict(db_, [&] {
        // The series starts after the batches stored before it was numbered; afterwards the
        // server's numbering alone decides, so two workstations never get the same number.
        const int start = lastBatch() + 1;
        Db::Transaction tx(db_);
        db_.exec(QStringLiteral("INSERT INTO cisdokl (ROK, TYPD, CISLO0, CISLOPC) VALUES (0, 'PRIK', ?, ?)"),
                 {start, tables_.cisloPC()});
        const int n = db_.scalar(QStringLiteral("SELECT @CisDo")).toInt();
        db_.exec(QStringLiteral(
                     "INSERT INTO saldo_prikaz (PORCIS, DODAVATEL, CISLOUCTU, VS, CASTKA, MENA, ZAPLATIT, "
                     "BUCET, BKOD_BANKY, PRIKAZDATUM, PRIKAZCISLO, KOD_BANKY, UCET) "
                     "SELECT CAST(CISLOC AS UNSIGNED), D_ADRESA, UCET, CFAKT, PC, MENA, ?, ?, ?, NOW(), ?, "
                     "RIGHT(TRIM(UCET), 4), TRIM(LEFT(TRIM(UCET), GREATEST(CHAR_LENGTH(TRIM(UCET)) - 5, 0))) "
                     "FROM ") +
                     t_ + QStringLiteral(" WHERE PC <> 0 ORDER BY SPLATNOST, D_ADRESA, id"),
                 {payDate, bank.account, bank.bankCode, n});
        tx.commit();
        return n;
    });
}

void PaymentOrderStore::deleteBatch(int n) {
    retryOnConflict(db_, [&] {
        Db::Transaction tx(db_);
        const int paid =
            db_.scalar(QStringLiteral("SELECT COUNT(DATUMUHR) FROM saldo_prikaz FORCE INDEX (PRIKAZCISLO) "
                                      "WHERE PRIKAZCISLO = ? FOR UPDATE"),
                       {n})
                .toInt();
        if (paid > 0)
            throw Refusal(
                QStringLiteral("Dávku č. ") + QString::number(n) +
                QStringLiteral(" nelze smazat: banka z ní již uhradila ") + QString::number(paid) +
                QStringLiteral(" plateb.\rPo smazání by se uhrazené faktury jevily jako neuhrazené."));
        db_.exec(QStringLiteral("DELETE FROM saldo_prikaz WHERE PRIKAZCISLO = ?"), {n});
        tx.commit();
    });
}

QSqlQuery PaymentOrderStore::listing() {
    return db_.exec(QStringLiteral("SELECT SPLATNOST, CISLOC, D_ADRESA, UCET, CFAKT, PC FROM ") + t_ +
                    QStringLiteral(" WHERE PC <> 0 ORDER BY SPLATNOST, D_ADRESA, id"));
}
