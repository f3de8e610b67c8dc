#include "payments/PaymentOrderStore.h"

#include "common/CzechPlural.h"
#include "common/Refusal.h"
#include "invoicing/BankAccount.h"
#include "payments/SepaWriter.h"

#include <QHash>
#include <QSqlQuery>

#include <algorithm>

PaymentOrderStore::PaymentOrderStore(Db& db, const QString& cisloPC)
    : db_(db), tables_(cisloPC), t_(tables_.sqlTable(QStringLiteral("pri"))) {}

void PaymentOrderStore::rebuild(const QDate& dueBy, bool keepEntered, const QString& currency) {
    currency_ = currency;
    const QString pri2 = tables_.sqlTable(QStringLiteral("pri2"));
    const QString pri9 = tables_.sqlTable(QStringLiteral("pri9"));
    QList<SqlStatement> s;
    if (keepEntered)
        s += tables_.enteredAmounts();
    s += tables_.paymentsToOrder(dueBy, currency);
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

namespace {
// The payee's IBAN and BIC of a listed row p: the invoice's pair when it has an IBAN, else the
// pair of the carrier's address book row d (never the IBAN of one and the BIC of the other).
const QString kPayeeIban =
    QStringLiteral("UPPER(REPLACE(IF(TRIM(IFNULL(p.IBAN, '')) <> '', p.IBAN, IFNULL(d.IBAN, '')), ' ', ''))");
const QString kPayeeBic = QStringLiteral(
    "UPPER(REPLACE(IF(TRIM(IFNULL(p.IBAN, '')) <> '', IFNULL(p.BIC, ''), IFNULL(d.BIC, '')), ' ', ''))");
} // namespace

std::optional<BankSettings> PaymentOrderStore::eurBank() {
    QSqlQuery q = db_.exec(QStringLiteral("SELECT BANKA, UCET, IBAN, BIC FROM faktbu WHERE MENA = 'EUR' "
                                          "ORDER BY id LIMIT 1"));
    if (!q.next())
        return std::nullopt;
    const Columns col(q);
    BankSettings b;
    b.name = col.value("BANKA").toString().trimmed();
    if (b.name.isEmpty())
        b.name = QStringLiteral("EUR");
    b.currency = QStringLiteral("EUR");
    // "prefix-number/bank code": the account part and the code, as a batch row keeps them.
    const QString ucet = col.value("UCET").toString().trimmed();
    b.account = ucet.section(u'/', 0, 0).trimmed().left(17);
    b.bankCode = ucet.section(u'/', 1, 1).trimmed().left(4);
    b.iban = col.value("IBAN").toString();
    b.bic = col.value("BIC").toString();
    return b;
}

void PaymentOrderStore::requireAccount(int id) {
    if (currency_ == QLatin1String("EUR")) {
        QSqlQuery q =
            db_.exec(QStringLiteral("SELECT p.D_ADRESA, ") + kPayeeIban + QStringLiteral(" AS IBAN FROM ") +
                         t_ + QStringLiteral(" p LEFT JOIN dopravce d ON d.id = p.D_id WHERE p.id = ?"),
                     {id});
        const Columns col(q);
        if (q.next() && col.value("IBAN").toString().isEmpty())
            throw Refusal(QStringLiteral("Nelze. Dopravce ") + col.value("D_ADRESA").toString().trimmed() +
                          QStringLiteral(" nemá IBAN (platba v EUR)."));
        return;
    }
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
    QSqlQuery q = db_.exec(QStringLiteral("SELECT COUNT(*) AS POCET, IFNULL(SUM(PC), 0) AS CASTKA FROM ") +
                           t_ + QStringLiteral(" WHERE PC > 0"));
    const Columns col(q);
    Totals t;
    if (q.next()) {
        t.count = col.value("POCET").toInt();
        t.sum = Money::fromVariant(col.value("CASTKA")).value_or(Money());
    }
    return t;
}

int PaymentOrderStore::lastBatch() {
    return db_.scalar(QStringLiteral("SELECT IFNULL(MAX(PRIKAZCISLO), 0) FROM saldo_prikaz")).toInt();
}

namespace {
// The most invoices one locking read names.
constexpr int kLockChunk = 500;

QString invoiceName(const QString& cfakt, const QString& cisloc) {
    return QStringLiteral("Faktura ") + cfakt + QStringLiteral(" (poř. č. ") + cisloc + u')';
}
} // namespace

QStringList PaymentOrderStore::holdToWhatIsDue(int& toWrite) {
    // The entered amounts, in the order of the batch; key is the invoice's order key as the
    // payment order stores it (PORCIS), in the text form of pri_fakt.CISLOC.
    struct Row {
        int id;
        QString key, cfakt, cisloc;
        Money pc;
    };
    QList<Row> rows;
    // A locking read of the own list: the transaction's first plain read, and with it the
    // snapshot the batches are named from, comes only after the invoices' locks.
    QSqlQuery q = db_.exec(QStringLiteral("SELECT id, CAST(CAST(CISLOC AS UNSIGNED) AS CHAR) AS KLIC, CFAKT, "
                                          "CISLOC, PC FROM ") +
                           t_ + QStringLiteral(" WHERE PC <> 0 ORDER BY SPLATNOST, D_ADRESA, id FOR UPDATE"));
    const Columns col(q);
    const int idCol = col["id"], keyCol = col["KLIC"], cfaktCol = col["CFAKT"], cislocCol = col["CISLOC"],
              pcCol = col["PC"];
    while (q.next())
        rows.append({q.value(idCol).toInt(), q.value(keyCol).toString(), q.value(cfaktCol).toString(),
                     q.value(cislocCol).toString(), Money::fromVariant(q.value(pcCol)).value_or(Money())});
    QStringList keys;
    for (const Row& r : rows)
        if (r.pc > Money() && r.key != QLatin1String("0"))
            keys << r.key;
    keys.sort();
    keys.removeDuplicates();

    // The invoices locked in the order of their keys (range reads along the index), so
    // two workstations never wait for each other crosswise; every payment and payment order of
    // these invoices is written under the same lock (the triggers of saldo_prikaz and
    // saldo_b_dod), so what is left cannot change until this batch is stored. On a cluster the
    // batch's totals written to the same rows make the later of two nodes lose and run again.
    QHash<QString, Money> left;
    for (qsizetype from = 0; from < keys.size(); from += kLockChunk) {
        const QStringList chunk = keys.mid(from, kLockChunk);
        QStringList marks(chunk.size(), QStringLiteral("?"));
        QVariantList binds;
        for (const QString& k : chunk)
            binds << k;
        QSqlQuery due =
            db_.exec(QStringLiteral("SELECT CISLOC, NCSD - UHRADA - PRIKAZANO AS ZBYVA FROM pri_fakt FORCE "
                                    "INDEX (CISLOC) WHERE CISLOC IN (") +
                         marks.join(u',') + QStringLiteral(") ORDER BY CISLOC FOR UPDATE"),
                     binds);
        const Columns dueCol(due);
        const int zbyva = dueCol["ZBYVA"], dueKey = dueCol["CISLOC"];
        while (due.next()) {
            const Money m = Money::fromVariant(due.value(zbyva)).value_or(Money());
            const QString k = due.value(dueKey).toString();
            // Two rows of one order key: the smaller rest, never more than either allows.
            left[k] = left.contains(k) ? std::min(left[k], m) : m;
        }
    }
    const auto pendingBatches = [&](const QString& key) {
        return db_
            .scalar(QStringLiteral(
                        "SELECT GROUP_CONCAT(DISTINCT PRIKAZCISLO ORDER BY PRIKAZCISLO SEPARATOR ', ') "
                        "FROM saldo_prikaz FORCE INDEX (PORCIS) WHERE PORCIS = ? AND DATUMUHR IS NULL"),
                    {key})
            .toString();
    };

    QStringList notes;
    QHash<QString, bool> inThisBatch;
    toWrite = 0;
    for (const Row& r : rows) {
        const QString name = invoiceName(r.cfakt, r.cisloc);
        Money amount = r.pc;
        if (amount < Money()) {
            notes << name + QStringLiteral(": částka ") + amount.toCzech(2) +
                         QStringLiteral(" není kladná, do příkazu se nezapisuje.");
            amount = Money();
        } else if (!left.contains(r.key)) {
            notes << name + QStringLiteral(" již není mezi přijatými fakturami: vynechána.");
            amount = Money();
        } else if (left[r.key] <= Money()) {
            const QString batches = pendingBatches(r.key);
            if (inThisBatch.value(r.key))
                notes << name + QStringLiteral(" je již celá v tomto příkazu: další částka vynechána.");
            else if (!batches.isEmpty())
                notes << name + QStringLiteral(" je již celá v dávce č. ") + batches +
                             QStringLiteral(": vynechána.");
            else
                notes << name + QStringLiteral(" je již uhrazena: vynechána.");
            amount = Money();
        } else if (amount > left[r.key]) {
            const QString batches = pendingBatches(r.key);
            amount = left[r.key];
            notes << name + QStringLiteral(": částka snížena z ") + r.pc.toCzech(2) + QStringLiteral(" na ") +
                         amount.toCzech(2) + QStringLiteral(", víc nezbývá uhradit") +
                         (batches.isEmpty()
                              ? QString()
                              : QStringLiteral(" (zbytek je již v dávce č. ") + batches + u')') +
                         u'.';
        }
        if (amount > Money()) {
            left[r.key] -= amount;
            inThisBatch[r.key] = true;
            ++toWrite;
        }
        if (amount != r.pc)
            db_.exec(QStringLiteral("UPDATE ") + t_ + QStringLiteral(" SET PC = ? WHERE id = ?"),
                     {amount.toString(2), r.id});
    }
    return notes;
}

PaymentOrderStore::Batch PaymentOrderStore::writeBatch(const BankSettings& bank, const QDate& payDate,
                                                       const std::function<void(int batch)>& alsoStore) {
    if (keyUsed_)
        key_.renew();
    keyUsed_ = false;
    Batch batch;
    writeOnce(db_, key_, QStringLiteral("cisdokl"),
              [&] { batch = writeBatchOnce(bank, payDate, alsoStore); });
    keyUsed_ = true;
    if (key_.foundWritten())
        batch = {db_.scalar(QStringLiteral("SELECT CISLO FROM cisdokl WHERE KLIC_ZAPISU = ?"), {key_.text()})
                     .toInt(),
                 {}};
    return batch;
}

void PaymentOrderStore::requireIbans(const BankSettings& bank) {
    if (Result<QString> own = parseIban(bank.iban, QStringLiteral("Vlastní účet v EUR")); !own)
        throw Refusal(own.error() + QStringLiteral("\rDoplňte ho v okně Kurz, měny. Nic nebylo zapsáno."));
    if (!bank.bic.trimmed().isEmpty())
        if (Result<QString> bic = parseBic(bank.bic, QStringLiteral("Vlastní účet v EUR")); !bic)
            throw Refusal(bic.error() +
                          QStringLiteral("\rOpravte ho v okně Kurz, měny. Nic nebylo zapsáno."));
    QSqlQuery q = db_.exec(QStringLiteral("SELECT p.D_ADRESA, p.CFAKT, ") + kPayeeIban +
                           QStringLiteral(" AS IBAN, ") + kPayeeBic + QStringLiteral(" AS BIC FROM ") + t_ +
                           QStringLiteral(" p LEFT JOIN dopravce d ON d.id = p.D_id WHERE p.PC > 0 "
                                          "ORDER BY p.SPLATNOST, p.D_ADRESA, p.id"));
    const Columns col(q);
    const int adresaCol = col["D_ADRESA"], cfaktCol = col["CFAKT"], ibanCol = col["IBAN"],
              bicCol = col["BIC"];
    while (q.next()) {
        const QString carrier = QStringLiteral("Dopravce ") + q.value(adresaCol).toString().trimmed() +
                                QStringLiteral(" (faktura ") + q.value(cfaktCol).toString() + u')';
        const QString bic = q.value(bicCol).toString();
        if (Result<QString> iban = parseIban(q.value(ibanCol).toString(), carrier); !iban)
            throw Refusal(iban.error() +
                          QStringLiteral("\rPlatba v EUR potřebuje IBAN příjemce: doplňte ho "
                                         "u faktury nebo v adresáři dopravců. Nic nebylo zapsáno."));
        if (!bic.isEmpty())
            if (Result<QString> checked = parseBic(bic, carrier); !checked)
                throw Refusal(checked.error() + QStringLiteral("\rNic nebylo zapsáno."));
    }
}

PaymentOrderStore::Batch PaymentOrderStore::writeBatchOnce(const BankSettings& bank, const QDate& payDate,
                                                           const std::function<void(int batch)>& alsoStore) {
    // Run again from the start when it loses to another workstation's transaction.
    return retryOnConflict(db_, [&] {
        // The series starts after the batches stored before it was numbered; afterwards the
        // server's numbering alone decides, so two workstations never get the same number.
        const int start = lastBatch() + 1;
        Db::Transaction tx(db_);
        Batch batch;
        int toWrite = 0;
        batch.notes = holdToWhatIsDue(toWrite);
        if (toWrite == 0)
            return batch; // nothing stored, the working list as it was
        if (bank.isEur())
            requireIbans(bank);
        db_.exec(QStringLiteral("INSERT INTO cisdokl (ROK, TYPD, CISLO0, CISLOPC, KLIC_ZAPISU) "
                                "VALUES (0, 'PRIK', ?, ?, ?)"),
                 {start, tables_.cisloPC(), key_.text()});
        batch.number = db_.scalar(QStringLiteral("SELECT @CisDo")).toInt();
        db_.exec(
            QStringLiteral(
                "INSERT INTO saldo_prikaz (PORCIS, DODAVATEL, CISLOUCTU, VS, CASTKA, MENA, ZAPLATIT, "
                "BUCET, BKOD_BANKY, PRIKAZDATUM, PRIKAZCISLO, KOD_BANKY, UCET, IBAN, BIC) "
                "SELECT CAST(p.CISLOC AS UNSIGNED), p.D_ADRESA, p.UCET, p.CFAKT, p.PC, p.MENA, ?, ?, ?, "
                "NOW(), "
                "?, RIGHT(TRIM(p.UCET), 4), "
                "TRIM(LEFT(TRIM(p.UCET), GREATEST(CHAR_LENGTH(TRIM(p.UCET)) - 5, 0))), ") +
                (bank.isEur() ? kPayeeIban + QStringLiteral(", ") + kPayeeBic : QStringLiteral("'', ''")) +
                QStringLiteral(" FROM ") + t_ +
                QStringLiteral(" p LEFT JOIN dopravce d ON d.id = p.D_id WHERE p.PC > 0 "
                               "ORDER BY p.SPLATNOST, p.D_ADRESA, p.id"),
            {payDate, bank.account, bank.bankCode, batch.number});
        if (bank.isEur())
            // The message of the batch's SEPA file, named once with the batch: written again, the
            // file is the same message, never a second order to the bank.
            db_.exec(QStringLiteral("INSERT INTO saldo_prikaz_sepa (PRIKAZCISLO, MSGID, POCET, CASTKA) "
                                    "SELECT ?, ?, COUNT(*), SUM(CASTKA) FROM saldo_prikaz "
                                    "WHERE PRIKAZCISLO = ? AND CASTKA > 0"),
                     {batch.number, SepaWriter::msgId(batch.number), batch.number});
        if (alsoStore)
            alsoStore(batch.number);
        tx.commit();
        return batch;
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
            throw Refusal(QStringLiteral("Dávku č. ") + QString::number(n) +
                          QStringLiteral(" nelze smazat: banka z ní již uhradila ") +
                          czechCount(paid, {"platbu", "platby", "plateb"}) +
                          QStringLiteral(".\rPo smazání by se uhrazené faktury jevily jako neuhrazené."));
        db_.exec(QStringLiteral("DELETE FROM saldo_prikaz WHERE PRIKAZCISLO = ?"), {n});
        db_.exec(QStringLiteral("DELETE FROM saldo_prikaz_sepa WHERE PRIKAZCISLO = ?"), {n});
        tx.commit();
    });
}

QSqlQuery PaymentOrderStore::listing() {
    return db_.exec(QStringLiteral("SELECT SPLATNOST, CISLOC, D_ADRESA, UCET, CFAKT, PC FROM ") + t_ +
                    QStringLiteral(" WHERE PC <> 0 ORDER BY SPLATNOST, D_ADRESA, id"));
}
