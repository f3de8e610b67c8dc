#include "common/ColumnLengths.h"

#include "common/Db.h"

#include <QMutex>
#include <QSqlQuery>

namespace ColumnLengths {

namespace {
QMutex lock;
QHash<QString, QHash<QString, int>> cache; // "database.table" -> column -> length
} // namespace

QHash<QString, int> ofTable(Db& db, const QString& table) {
    const QString key = db.connection().databaseName() + u'.' + table.toLower();
    {
        QMutexLocker guard(&lock);
        if (const auto it = cache.constFind(key); it != cache.constEnd())
            return *it;
    }
    QHash<QString, int> lengths;
    try {
        QSqlQuery q = db.exec(QStringLiteral("SELECT COLUMN_NAME, CHARACTER_MAXIMUM_LENGTH FROM "
                                             "information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND "
                                             "TABLE_NAME = ? AND CHARACTER_MAXIMUM_LENGTH IS NOT NULL"),
                              {table});
        const Columns col(q);
        const int name = col["COLUMN_NAME"], length = col["CHARACTER_MAXIMUM_LENGTH"];
        while (q.next())
            lengths.insert(q.value(name).toString().toUpper(),
                           int(qMin<qlonglong>(q.value(length).toLongLong(), 32767)));
    } catch (const DbError&) {
        return {}; // no connection yet: the fields keep their own limit
    }
    if (lengths.isEmpty())
        return lengths;
    QMutexLocker guard(&lock);
    cache.insert(key, lengths);
    return lengths;
}

int of(Db& db, const QString& table, const QString& column) {
    return ofTable(db, table).value(column.toUpper(), 0);
}

void forget() {
    QMutexLocker guard(&lock);
    cache.clear();
}

} // namespace ColumnLengths
