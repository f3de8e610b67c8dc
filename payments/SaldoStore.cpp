#include "payments/SaldoStore.h"

#include <QSqlQuery>
#include <QSqlRecord>

SaldoStore::SaldoStore(Db& db, Kind kind) : db_(db), kind_(kind) {}

QString SaldoStore::table() const {
    return kind_ == Kind::Issued ? QStringLiteral("fakt") : QStringLiteral("pri_fakt");
}
QString SaldoStore::amountColumn() const {
    return kind_ == Kind::Issued ? QStringLiteral("ZAOK") : QStringLiteral("NCSD");
}
QString SaldoStore::dateColumn() const {
    return kind_ == Kind::Issued ? QStringLiteral("VYSTAVENI") : QStringLiteral("DATUM");
}

SaldoStore::Totals SaldoStore::totals(const RowCondition& condition) {
    const QString a = sqlIdentifier(amountColumn());
    QSqlQuery q =
        db_.exec(QStringLiteral("SELECT CAST(COALESCE(SUM(IF(MENA = 'CZK', ") + a +
                     QStringLiteral(", 0)), 0) AS CHAR) AS czk, CAST(COALESCE(SUM(IF(MENA = 'EUR', ") + a +
                     QStringLiteral(", 0)), 0) AS CHAR) AS eur FROM ") + table() + condition.whereSql(),
                 condition.binds());
    Totals t;
    const Columns col(q);
    if (q.next()) {
        t.czk = Money::fromVariant(col.value("czk")).value_or(Money());
        t.eur = Money::fromVariant(col.value("eur")).value_or(Money());
    }
    return t;
}

QStringList SaldoStore::columns() {
    if (columns_.isEmpty()) {
        const QSqlRecord r = db_.connection().record(table());
        for (int i = 0; i < r.count(); ++i)
            columns_.append(r.fieldName(i));
    }
    return columns_;
}

SqlStatement SaldoStore::listStatement(const RowCondition& condition, const QString& sortField,
                                       bool descending) {
    QString order;
    QString field;
    for (const QString& c : columns())
        if (c.compare(sortField, Qt::CaseInsensitive) == 0)
            field = c;
    if (!field.isEmpty())
        order = QStringLiteral(" ORDER BY ") + sqlIdentifier(field) +
                (descending ? QStringLiteral(" DESC") : QString());
    else if (kind_ == Kind::Received)
        order = QStringLiteral(" ORDER BY CFAKTVF");
    QStringList select;
    for (const QString& f : gridFields())
        select << sqlIdentifier(f);
    select << QStringLiteral("id");
    if (kind_ == Kind::Received)
        select << QStringLiteral("CISLOC"); // the key of the lines
    return {QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
                table() + condition.whereSql() + order,
            condition.binds()};
}

QStringList SaldoStore::gridFields() const {
    if (kind_ == Kind::Issued)
        return {QStringLiteral("CFAKT"),     QStringLiteral("ICO"),     QStringLiteral("DICO"),
                QStringLiteral("ODB1"),      QStringLiteral("ODB2"),    QStringLiteral("ODB3"),
                QStringLiteral("ODBPSC"),    QStringLiteral("ODB4"),    QStringLiteral("SPLATNOST"),
                QStringLiteral("VYSTAVENI"), QStringLiteral("PLNENI"),  QStringLiteral("SUMA_ZV"),
                QStringLiteral("SUMA_DPHV"), QStringLiteral("SUMA_FA"), QStringLiteral("ZAOK"),
                QStringLiteral("MENA"),      QStringLiteral("UHRADA"),  QStringLiteral("DATUMUHR"),
                QStringLiteral("KURZ"),      QStringLiteral("UCET"),    QStringLiteral("IBAN")};
    return {QStringLiteral("CFAKTVF"), QStringLiteral("CISOBJ"),   QStringLiteral("DATUM"),
            QStringLiteral("CFAKT"),   QStringLiteral("D_id"),     QStringLiteral("D_ADRESA"),
            QStringLiteral("NCSD"),    QStringLiteral("MENA"),     QStringLiteral("PRIKAZANO"),
            QStringLiteral("UHRADA"),  QStringLiteral("DATUMUHR"), QStringLiteral("SPLATNOST"),
            QStringLiteral("UCET"),    QStringLiteral("IBAN"),     QStringLiteral("BIC")};
}

SqlStatement SaldoStore::paymentsStatement(const QString& cfakt) const {
    // The symbols that zero-fill to "0" + the number, listed so that the key on VS is used.
    QString symbol = QStringLiteral("0") + cfakt;
    QVariantList binds;
    QString in;
    for (;;) {
        binds << symbol;
        in += in.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
        if (!symbol.startsWith(u'0'))
            break;
        symbol.remove(0, 1);
    }
    binds << cfakt;
    return {QStringLiteral("SELECT DATUM, D, CISLOVYPISU, KURZ, Id FROM saldo_b WHERE VS IN (") + in +
                QStringLiteral(") AND LPAD(VS, 10, '0') = CONCAT('0', ?) ORDER BY Id"),
            binds};
}

SqlStatement SaldoStore::linesStatement(const QString& key) const {
    const QString column = kind_ == Kind::Issued ? QStringLiteral("CFAKT") : QStringLiteral("CISLOC");
    return {QStringLiteral("SELECT OBJEDNAVKA, TEXT, CENA, CELKEM, id FROM fakt_rad WHERE ") + column +
                QStringLiteral(" = ? ORDER BY id"),
            {key}};
}
