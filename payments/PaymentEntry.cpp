#include "payments/PaymentEntry.h"

#include <QSqlQuery>

std::optional<PaymentEntry::Invoice> PaymentEntry::lookUp(const QString& vs) {
    QSqlQuery q = db_.exec(QStringLiteral("SELECT CFAKT, ODB1, UCET, CAST(ZAOK AS CHAR) AS ZAOK, MENA, "
                                          "CAST(KURZ AS CHAR) AS KURZ, CAST(UHRADA AS CHAR) AS UHRADA "
                                          "FROM fakt WHERE CFAKT = ? LIMIT 2"),
                           {vs});
    if (!q.next())
        return std::nullopt;
    const Columns col(q);
    Invoice i;
    i.cfakt = col.value("CFAKT").toString();
    i.odb1 = col.value("ODB1").toString();
    i.ucet = col.value("UCET").toString();
    i.zaok = Money::fromVariant(col.value("ZAOK")).value_or(Money());
    i.mena = col.value("MENA").toString();
    i.kurz = Money::fromVariant(col.value("KURZ")).value_or(Money::fromWhole(1));
    i.uhrada = Money::fromVariant(col.value("UHRADA")).value_or(Money());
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
