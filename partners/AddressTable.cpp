#include "partners/AddressTable.h"

#include <QSqlQuery>
#include <QSqlRecord>

QList<AddressRow> AddressTable::list() {
    QStringList cols{QStringLiteral("id")};
    for (const QString& c : spec_.columns)
        cols << sqlIdentifier(c);
    QSqlQuery q = db_.exec(QStringLiteral("SELECT ") + cols.join(u", ") + QStringLiteral(" FROM ") +
                           sqlIdentifier(spec_.table) + QStringLiteral(" ORDER BY id"));
    const Columns col(q);
    const int id = col["id"];
    QList<int> at;
    for (const QString& c : spec_.columns)
        at << col[c];
    QList<AddressRow> rows;
    while (q.next()) {
        AddressRow row;
        row.insert(QStringLiteral("id"), q.value(id).toString());
        for (int i = 0; i < spec_.columns.size(); ++i)
            row.insert(spec_.columns[i], q.value(at[i]).toString());
        rows << row;
    }
    return rows;
}

AddressRow AddressTable::newRow() {
    AddressRow row;
    row.insert(QStringLiteral("id"), QString());
    for (const QString& c : spec_.columns)
        row.insert(c, QString());
    // A number column shows the default the schema gives it (a payer's 60 days), read from the
    // schema rather than written here a second time.
    if (!spec_.intColumns.isEmpty()) {
        QSqlQuery q =
            db_.exec(QStringLiteral("SELECT COLUMN_NAME, COLUMN_DEFAULT FROM information_schema.COLUMNS "
                                    "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ?"),
                     {spec_.table});
        const Columns col(q);
        const int name = col["COLUMN_NAME"], columnDefault = col["COLUMN_DEFAULT"];
        while (q.next()) {
            const QString column = q.value(name).toString();
            QString value = q.value(columnDefault).toString().trimmed();
            if (value.size() >= 2 && value.startsWith(u'\'') && value.endsWith(u'\''))
                value = value.mid(1, value.size() - 2);
            bool number = false;
            value.toInt(&number);
            for (const QString& c : spec_.intColumns)
                if (number && c.compare(column, Qt::CaseInsensitive) == 0)
                    row.insert(c, value);
        }
    }
    return row;
}

QVariant AddressTable::bindValue(const QString& column, const QString& value) const {
    if (!spec_.intColumns.contains(column))
        return value;
    if (value.trimmed().isEmpty())
        return QVariant(QMetaType(QMetaType::Int));
    return value.trimmed().toInt();
}

int AddressTable::save(const AddressRow& row) {
    const int id = row.value(QStringLiteral("id")).toInt();
    QStringList names;
    QVariantList binds;
    for (const QString& c : spec_.columns) {
        const QVariant v = bindValue(c, row.value(c));
        if (id == 0 && v.isNull())
            continue; // a new row takes the column's default
        names << sqlIdentifier(c);
        binds << v;
    }
    const QString table = sqlIdentifier(spec_.table);
    if (id == 0) {
        QStringList marks;
        for (int i = 0; i < names.size(); ++i)
            marks << QStringLiteral("?");
        db_.exec(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + names.join(u", ") +
                     QStringLiteral(") VALUES (") + marks.join(u", ") + u')',
                 binds);
        return db_.scalar(QStringLiteral("SELECT LAST_INSERT_ID()")).toInt();
    }
    QStringList sets;
    for (const QString& n : names)
        sets << n + QStringLiteral(" = ?");
    binds << id;
    db_.exec(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + sets.join(u", ") +
                 QStringLiteral(" WHERE id = ?"),
             binds);
    return id;
}

int AddressTable::copyEmailToOrders(int id, const QString& email) {
    QSqlQuery q =
        db_.exec(QStringLiteral("UPDATE obj SET ") + sqlIdentifier(spec_.orderEmail) +
                     QStringLiteral(" = ? WHERE ") + sqlIdentifier(spec_.orderKey) + QStringLiteral(" = ?"),
                 {email, id});
    return q.numRowsAffected();
}
