#include "invoicing/BankAccountsStore.h"

#include "common/ColumnLengths.h"
#include "common/Db.h"

#include <QSet>
#include <QSqlQuery>
#include <QVariant>

QList<BankAccountRow> BankAccountsStore::load() {
    QList<BankAccountRow> rows;
    QSqlQuery q = db_.select(QStringLiteral(
        "SELECT id, BANKA, UCET, IBAN, BIC, MENA, CAST(KURZ AS CHAR) AS KURZ FROM faktbu ORDER BY id"));
    const Columns col(q);
    while (q.next()) {
        const auto text = [&](const char* column) { return col.value(column).toString(); };
        BankAccountRow r{col.value("id").toInt(),
                         text("BANKA"),
                         text("UCET"),
                         text("IBAN"),
                         text("BIC"),
                         text("MENA"),
                         text("KURZ")};
        if (r.kurz.contains(u'.')) {
            while (r.kurz.endsWith(u'0'))
                r.kurz.chop(1);
            if (r.kurz.endsWith(u'.'))
                r.kurz.chop(1);
        }
        rows << r;
    }
    return rows;
}

int BankAccountsStore::width(const QString& column) {
    return ColumnLengths::of(db_, QStringLiteral("faktbu"), column);
}

void BankAccountsStore::save(const QList<BankAccountRow>& rows) {
    retryOnConflict(db_, [&] {
        Db::Transaction t(db_);
        QSet<int> kept;
        for (const BankAccountRow& r : rows)
            if (r.id > 0)
                kept.insert(r.id);
        QSqlQuery ids = db_.select(QStringLiteral("SELECT id FROM faktbu FOR UPDATE"));
        const int idColumn = Columns(ids)["id"];
        QList<int> gone;
        while (ids.next())
            if (const int id = ids.value(idColumn).toInt(); !kept.contains(id))
                gone << id;
        for (int id : gone)
            db_.exec(QStringLiteral("DELETE FROM faktbu WHERE id = ?"), {id});
        for (const BankAccountRow& r : rows) {
            const QVariant k = r.kurz.isEmpty() ? QVariant() : QVariant(r.kurz);
            const QVariantList values{r.banka, r.ucet, r.iban, r.bic, r.mena, k};
            if (r.id > 0) {
                QVariantList binds = values;
                binds << r.id;
                db_.exec(QStringLiteral("UPDATE faktbu SET BANKA = ?, UCET = ?, IBAN = ?, BIC = ?, MENA = ?, "
                                        "KURZ = ? WHERE id = ?"),
                         binds);
            } else {
                db_.exec(QStringLiteral("INSERT INTO faktbu (BANKA, UCET, IBAN, BIC, MENA, KURZ) "
                                        "VALUES (?, ?, ?, ?, ?, ?)"),
                         values);
            }
        }
        t.commit();
    });
}
