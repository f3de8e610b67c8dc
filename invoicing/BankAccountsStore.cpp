#include "invoicing/BankAccountsStore.h"

#include "common/ColumnLengths.h"
#include "common/CzechPlural.h"
#include "common/Db.h"
#include "common/Money.h"

#include <QSet>
#include <QSqlQuery>
#include <QVariant>

namespace {

QString rateText(const QString& typed) {
    QString t = typed;
    t.remove(u' ').remove(QChar(0x00A0));
    t.replace(u',', u'.');
    return t;
}

} // namespace

QList<BankAccountRow> BankAccountsStore::load() {
    QList<BankAccountRow> rows;
    QSqlQuery q = db_.select(QStringLiteral(
        "SELECT id, BANKA, UCET, IBAN, BIC, MENA, CAST(KURZ AS CHAR) FROM faktbu ORDER BY id"));
    while (q.next()) {
        BankAccountRow r;
        r.id = q.value(0).toInt();
        r.banka = q.value(1).toString();
        r.ucet = q.value(2).toString();
        r.iban = q.value(3).toString();
        r.bic = q.value(4).toString();
        r.mena = q.value(5).toString();
        QString k = q.value(6).toString();
        if (k.contains(u'.')) {
            while (k.endsWith(u'0'))
                k.chop(1);
            if (k.endsWith(u'.'))
                k.chop(1);
        }
        r.kurz = k;
        rows << r;
    }
    return rows;
}

Result<void> BankAccountsStore::check(const QList<BankAccountRow>& rows) {
    QSet<QString> seen;
    for (int i = 0; i < rows.size(); ++i) {
        const BankAccountRow& r = rows[i];
        const int line = i + 1;
        const QString mena = r.mena.trimmed().toUpper();
        if (mena.isEmpty())
            return Result<void>::fail(QStringLiteral("Řádek %1 nemá vyplněnou měnu.").arg(line));
        if (seen.contains(mena))
            return Result<void>::fail(
                QStringLiteral("Měna %1 je v tabulce dvakrát. Každá měna smí mít jen jeden řádek s účtem a "
                               "kurzem; opravte nebo smažte jeden z nich.")
                    .arg(mena));
        seen.insert(mena);
        const struct {
            const QString& text;
            const char* name;
        } texts[] = {{r.banka, "BANKA"}, {r.ucet, "UCET"}, {r.iban, "IBAN"}, {r.bic, "BIC"}, {mena, "MENA"}};
        for (const auto& t : texts) {
            const int width = ColumnLengths::of(db_, QStringLiteral("faktbu"), QLatin1String(t.name));
            if (width > 0 && t.text.trimmed().size() > width)
                return Result<void>::fail(QStringLiteral("Řádek %1: %2 smí mít nejvýše %3.")
                                              .arg(line)
                                              .arg(QLatin1String(t.name))
                                              .arg(czechCount(width, {"znak", "znaky", "znaků"})));
        }
        const QString kurz = rateText(r.kurz);
        const std::optional<Money> m = Money::parse(kurz);
        if (!kurz.isEmpty() && (!m || *m < Money()))
            return Result<void>::fail(
                QStringLiteral("Řádek %1: kurz „%2“ není kladné číslo.").arg(line).arg(r.kurz.trimmed()));
    }
    return Result<void>::ok();
}

Result<void> BankAccountsStore::save(const QList<BankAccountRow>& rows) {
    if (Result<void> c = check(rows); !c)
        return c;
    retryOnConflict(db_, [&] {
        Db::Transaction t(db_);
        QSet<int> kept;
        for (const BankAccountRow& r : rows)
            if (r.id > 0)
                kept.insert(r.id);
        QSqlQuery ids = db_.select(QStringLiteral("SELECT id FROM faktbu FOR UPDATE"));
        QList<int> gone;
        while (ids.next())
            if (!kept.contains(ids.value(0).toInt()))
                gone << ids.value(0).toInt();
        for (int id : gone)
            db_.exec(QStringLiteral("DELETE FROM faktbu WHERE id = ?"), {id});
        for (const BankAccountRow& r : rows) {
            const QString kurz = rateText(r.kurz);
            const QVariant k = kurz.isEmpty() ? QVariant() : QVariant(kurz);
            const QVariantList values{r.banka.trimmed(), r.ucet.trimmed(),           r.iban.trimmed(),
                                      r.bic.trimmed(),   r.mena.trimmed().toUpper(), k};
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
    return Result<void>::ok();
}
