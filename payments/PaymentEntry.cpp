#include "payments/PaymentEntry.h"

#include <QSqlQuery>

std::optional<PaymentEntry::Invoice> PaymentEntry::lookUp(const QString& vs) {
    QSqlQuery q =
        db_.exec(QStringLiteral("SELECT CFAKT, ODB1, UCET, CAST(ZAOK AS CHAR), MENA, CAST(KURZ AS CHAR), "
                                "CAST(UHRADA AS CHAR) FROM fakt WHERE CFAKT = ? LIMIT 2"),
                 {vs});
    if (!q.next())
        return std::nullopt;
    Invoice i;
    i.cfakt = q.value(0).toString();
    i.odb1 = q.value(1).toString();
    i.ucet = q.value(2).toString();
    i.zaok = Money::fromVariant(q.value(3)).value_or(Money());
    i.mena = q.value(4).toString();
    i.kurz = Money::fromVariant(q.value(5)).value_or(Money::fromWhole(1));
    i.uhrada = Money::fromVariant(q.value(6)).value_or(Money());
    if (q.next())
        return std::nullopt;
    key_.renew();
    return i;
}

bool PaymentEntry::record(const Payment& p) {
    writeOnce(db_, key_, QStringLiteral("saldo_b"), [&] {
        retryOnConflict(db_, [&] {
            Db::Transaction tx(db_);
            db_.exec(QStringLiteral("INSERT INTO saldo_b (VS, DATUM, D, TEXT, CISDOK, KURZ, KLIC_ZAPISU) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                     {p.vs, p.datum.isValid() ? QVariant(p.datum) : QVariant(QMetaType::fromType<QDate>()),
                      p.castka.toString(2), p.text, p.cisdok, p.kurz.toString(4), key_.text()});
            tx.commit();
        });
    });
    const bool before = key_.foundWritten();
    key_.renew();
    return before;
}
