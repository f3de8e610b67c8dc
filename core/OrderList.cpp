#include "core/OrderList.h"

#include <QLocale>
#include <QSqlQuery>
#include <QSqlRecord>

OrderList::OrderList(Db& db, QString cisloPC) : db_(db), cisloPC_(std::move(cisloPC)) {}

RowCondition OrderList::condition() const {
    RowCondition c;
    c.addInteger(QStringLiteral("rok"), RowCondition::Op::Eq, year);
    if (forDay)
        c.addDate(QStringLiteral("datum"), RowCondition::Op::Eq, day);
    if (forMonth)
        c.addMonth(QStringLiteral("datum"), RowCondition::Op::Eq, month);
    c.append(gridFilter);
    return c;
}

void OrderList::releaseMarks() {
    db_.exec(QStringLiteral("UPDATE obj SET pcpracuje='' WHERE pcpracuje=?"), {cisloPC_});
}

OrderList::Sums OrderList::spoctiZ(const RowCondition& condition) {
    QSqlQuery q = db_.exec(QStringLiteral("SELECT COALESCE(SUM(zisk),0), COALESCE(SUM(provize),0) FROM obj") +
                               condition.whereSql(),
                           condition.binds());
    Sums s{QStringLiteral("0"), QStringLiteral("0")};
    if (q.next()) {
        s.zisk = q.value(0).toString();
        s.provize = q.value(1).toString();
    }
    return s;
}

QString OrderList::formatWhole(const QString& decimal) {
    // Exact decimal arithmetic on the text: integer part, first fraction digit and the rest.
    QString t = decimal.trimmed();
    const bool negative = t.startsWith(u'-');
    if (negative || t.startsWith(u'+'))
        t.remove(0, 1);
    const int dot = t.indexOf(u'.');
    const QString intPart = dot < 0 ? t : t.left(dot);
    QString frac = dot < 0 ? QString() : t.mid(dot + 1);
    qlonglong whole = intPart.isEmpty() ? 0 : intPart.toLongLong();
    while (frac.endsWith(u'0'))
        frac.chop(1);
    if (!frac.isEmpty()) {
        const QString half = QStringLiteral("5");
        if (frac > half || (frac == half && (whole % 2) == 1))
            ++whole; // above a half, or exactly a half with an odd neighbour below
    }
    if (negative)
        whole = -whole;
    return QLocale(QLocale::Czech).toString(whole);
}

OrderList::Statement OrderList::listStatement(const RowCondition& condition) const {
    // pfa is a scalar subquery: an order with two received invoices is an error, not two rows.
    Statement s;
    s.sql = QStringLiteral("SELECT obj.*, fauhr.cfakt AS cfakt, "
                           "(SELECT p.cfakt FROM pri_fakt p WHERE p.cisloc = obj.cisloc) AS pfa "
                           "FROM obj LEFT JOIN fauhr ON fauhr.cfakt = obj.CISLOFAKT") +
            condition.whereSql() + u' ' + setridSQL1;
    s.binds = condition.binds();
    return s;
}

QStringList OrderList::columns() {
    if (columns_.isEmpty()) {
        const QSqlRecord r = db_.connection().record(QStringLiteral("obj"));
        for (int i = 0; i < r.count(); ++i)
            columns_ << r.fieldName(i);
    }
    return columns_;
}

bool OrderList::setSort(const QString& field, bool descending) {
    for (const QString& c : columns()) {
        if (c.compare(field, Qt::CaseInsensitive) == 0) {
            setridSQL1 = QStringLiteral("order by ") + sqlIdentifier(c) + (descending ? " DESC" : "");
            return true;
        }
    }
    return false;
}

QDateTime OrderList::updateTime() {
    QSqlQuery q = db_.exec(QStringLiteral("SHOW TABLE STATUS LIKE 'obj'"));
    if (!q.next())
        return {};
    return q.value(QStringLiteral("Update_time")).toDateTime();
}
