#include "core/OrderList.h"

#include "common/CzechFormat.h"
#include <QLocale>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
// The grid's columns, in the grid's order (titles and widths: OrderListModel).
const QStringList& shownFields() {
    static const QStringList fields{"CISOBJ",   "DATUM",   "D_ADRESA",  "D_TELEFON", "D_EMAIL", "D_RAAL",
                                    "POPIS",    "N_DATUM", "N_DATUM2",  "N_MISTO",   "V_DATUM", "V_DATUM2",
                                    "V_MISTO",  "NC",      "MENA",      "PC",        "PROVIZE", "ZISK",
                                    "P_ADRESA", "P_OBJED", "P_TELEFON", "P_EMAIL",   "P_ICO",   "CISLOFAKT"};
    return fields;
}

bool isId(const QString& column) {
    return column.compare(QLatin1String("id"), Qt::CaseInsensitive) == 0;
}

// The condition restricts the year: the year index then serves the order by id.
bool hasYearTerm(const RowCondition& c) {
    for (const RowCondition::Term& t : c.terms())
        if (!t.isTrue && !t.month && t.op == RowCondition::Op::Eq &&
            t.rhsKind == RowCondition::Term::Rhs::Integer &&
            t.column.compare(QLatin1String("rok"), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
} // namespace

OrderList::OrderList(Db& db, QString cisloPC) : db_(db), cisloPC_(std::move(cisloPC)) {}

RowCondition OrderList::condition() const {
    RowCondition c;
    c.addInteger(QStringLiteral("rok"), RowCondition::Op::Eq, year);
    if (forDay)
        c.addDate(QStringLiteral("datum"), RowCondition::Op::Eq, day);
    if (forMonth)
        c.addMonth(QStringLiteral("datum"), RowCondition::Op::Eq, month);
    c.append(gridFilter_);
    return c;
}

bool OrderList::setGridFilter(const RowCondition& terms) {
    auto known = [this](const QString& column) { return column.isEmpty() || !objColumn(column).isEmpty(); };
    for (const RowCondition::Term& t : terms.terms())
        if (!t.isTrue &&
            (!known(t.column) || (t.rhsKind == RowCondition::Term::Rhs::Column && !known(t.rhsColumn))))
            return false;
    if (terms.selection())
        for (const RowCondition::Term& t : terms.selection()->tests)
            if (!known(t.column))
                return false;
    gridFilter_ = terms;
    return true;
}

bool OrderList::sortBy(const QString& column, bool ascending) {
    const QString c = objColumn(column);
    if (c.isEmpty())
        return false;
    sort_ = Sort{c, ascending};
    return true;
}

void OrderList::resetSort() {
    sort_ = Sort{QStringLiteral("id"), false};
}

QString OrderList::setridSQL1() const {
    return QStringLiteral("order by ") + sort_.column +
           (sort_.ascending ? QString() : QStringLiteral(" DESC"));
}

void OrderList::releaseMarks() {
    db_.exec(QStringLiteral("UPDATE obj SET pcpracuje='' WHERE pcpracuje=?"), {cisloPC_});
}

OrderList::Sums OrderList::spoctiZ(const RowCondition& condition) {
    return sumsOn(db_, condition);
}

OrderList::Sums OrderList::sumsOn(Db& db, const RowCondition& condition) {
    // Year, day and month alone are answered from the index on (ROK, DATUM, ZISK, PROVIZE).
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT COALESCE(SUM(zisk),0) AS zisk, COALESCE(SUM(provize),0) AS provize, "
                               "COUNT(*) AS pocet FROM obj") +
                    condition.whereSql(),
                condition.binds());
    Sums s{QStringLiteral("0"), QStringLiteral("0"), 0};
    if (q.next()) {
        const Columns col(q);
        s.zisk = col.value("zisk").toString();
        s.provize = col.value("provize").toString();
        s.count = col.value("pocet").toLongLong();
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

QStringList OrderList::pageFields() const {
    QStringList f = shownFields();
    f << QStringLiteral("id") << QStringLiteral("CISLOC");
    if (!f.contains(sort_.column, Qt::CaseInsensitive))
        f << sort_.column;
    f << QStringLiteral("cfakt") << QStringLiteral("pfa");
    return f;
}

QString OrderList::indexHint(bool wholeList) const {
    if (!isId(sort_.column))
        return {};
    // Walking the primary key backwards would read every later year first; the year's index
    // (which ends in id) gives the same order, and a narrower index may still be chosen for a
    // page. Read whole, the server would rather sort the table than walk the index.
    return wholeList ? QStringLiteral(" FORCE INDEX (ROK)")
                     : QStringLiteral(" IGNORE INDEX FOR ORDER BY (PRIMARY)");
}

QString OrderList::orderBySql() const {
    const QString dir = sort_.ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
    if (isId(sort_.column))
        return QStringLiteral(" ORDER BY `id`") + dir;
    return QStringLiteral(" ORDER BY ") + sqlIdentifier(sort_.column) + dir + QStringLiteral(",`id`") + dir;
}

QString OrderList::keysetSql(const Key& key, bool before, QVariantList* binds) const {
    // Rows after the key in ascending order, or after it in descending order. The server puts
    // NULL first in an ascending and last in a descending order.
    const bool up = sort_.ascending != before;
    const QString idCmp = up ? QStringLiteral("`id` > ?") : QStringLiteral("`id` < ?");
    if (isId(sort_.column)) {
        binds->append(key.id);
        return QStringLiteral(" AND ") + idCmp;
    }
    const QString col = sqlIdentifier(sort_.column);
    if (key.value.isNull()) {
        binds->append(key.id);
        if (up)
            return QString(" AND ((%1 IS NULL AND %2) OR %1 IS NOT NULL)").arg(col, idCmp);
        return QString(" AND (%1 IS NULL AND %2)").arg(col, idCmp);
    }
    binds->append(key.value);
    binds->append(key.value);
    binds->append(key.id);
    if (up)
        return QString(" AND (%1 > ? OR (%1 = ? AND %2))").arg(col, idCmp);
    return QString(" AND (%1 < ? OR (%1 = ? AND %2) OR %1 IS NULL)").arg(col, idCmp);
}

OrderList::Statement OrderList::pageStatement(const RowCondition& condition, const std::optional<Key>& after,
                                              int limit) const {
    // obj is the only table of the statement, so a column of the condition can only be obj's
    // (fakt and pri_fakt have an id, a CISLOC ... of their own). The marks of the two invoices
    // are looked up on their indexes for the rows sent only. The paid mark comes from the
    // invoice itself (the rows fauhr holds when it is rebuilt), so the list needs no table made
    // at start-up. An order with two received invoices is an error ("more than one row"), not
    // two rows.
    QStringList select;
    for (const QString& f : pageFields())
        if (f != QLatin1String("cfakt") && f != QLatin1String("pfa"))
            select << sqlIdentifier(f);
    select << QStringLiteral(
                  "(SELECT f.CFAKT FROM fakt f WHERE f.CFAKT = obj.CISLOFAKT AND f.ZAOK = f.UHRADA) "
                  "AS cfakt")
           << QStringLiteral("(SELECT p.CFAKT FROM pri_fakt p WHERE p.CISLOC = obj.CISLOC) AS pfa");
    Statement s;
    s.binds = condition.binds();
    QString where = condition.whereSql();
    if (after) {
        const QString keyset = keysetSql(*after, false, &s.binds);
        where = where.isEmpty() ? QStringLiteral(" WHERE true") + keyset : where + keyset;
    }
    const QString hint = hasYearTerm(condition) ? indexHint(limit <= 0 && !after) : QString();
    s.sql = QStringLiteral("SELECT ") + select.join(u',') + QStringLiteral(" FROM obj") + hint + where +
            orderBySql();
    if (limit > 0)
        s.sql += QStringLiteral(" LIMIT ") + QString::number(limit);
    return s;
}

OrderList::Statement OrderList::fieldsStatement(const RowCondition& condition,
                                                const QStringList& fields) const {
    QStringList select;
    for (const QString& f : fields)
        select << sqlIdentifier(f);
    Statement s;
    s.binds = condition.binds();
    const QString hint = hasYearTerm(condition) ? indexHint(true) : QString();
    s.sql = QStringLiteral("SELECT ") + select.join(u',') + QStringLiteral(" FROM obj") + hint +
            condition.whereSql() + orderBySql();
    return s;
}

OrderList::Key OrderList::keyOf(const QVariantList& row) const {
    const QStringList f = pageFields();
    Key k;
    for (int i = 0; i < f.size(); ++i) {
        if (f[i] == QLatin1String("id"))
            k.id = row.value(i).toLongLong();
        if (f[i].compare(sort_.column, Qt::CaseInsensitive) == 0)
            k.value = row.value(i);
    }
    return k;
}

std::optional<qint64> OrderList::positionOf(const RowCondition& condition, const QString& cisloc) {
    QVariantList binds = condition.binds();
    binds.append(cisloc);
    QSqlQuery q = db_.exec(QStringLiteral("SELECT ") + sqlIdentifier(sort_.column) +
                               QStringLiteral(" AS razeni, id FROM obj") +
                               (condition.isEmpty() ? QStringLiteral(" WHERE true") : condition.whereSql()) +
                               QStringLiteral(" AND CISLOC = ?"),
                           binds);
    if (!q.next())
        return std::nullopt;
    const Columns col(q);
    const Key key{col.value("razeni"), col.value("id").toLongLong()};
    QVariantList countBinds = condition.binds();
    const QString where = (condition.isEmpty() ? QStringLiteral(" WHERE true") : condition.whereSql()) +
                          keysetSql(key, true, &countBinds);
    const QString hint = hasYearTerm(condition) ? indexHint(false) : QString();
    return db_.scalar(QStringLiteral("SELECT COUNT(*) FROM obj") + hint + where, countBinds).toLongLong();
}

QVariant OrderList::orderValue(qint64 id, const QString& column) {
    const QString c = objColumn(column);
    if (c.isEmpty())
        return {};
    return db_.scalar(QStringLiteral("SELECT ") + sqlIdentifier(c) + QStringLiteral(" FROM obj WHERE id = ?"),
                      {id});
}

QStringList OrderList::columns() {
    if (columns_.isEmpty()) {
        const QSqlRecord r = db_.connection().record(QStringLiteral("obj"));
        for (int i = 0; i < r.count(); ++i)
            columns_ << r.fieldName(i);
    }
    return columns_;
}

QString OrderList::objColumn(const QString& name) {
    for (const QString& c : columns())
        if (c.compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return {};
}

QDateTime OrderList::updateTime() {
    QSqlQuery q = db_.exec(QStringLiteral("SHOW TABLE STATUS LIKE 'obj'"));
    if (!q.next())
        return {};
    return q.value(QStringLiteral("Update_time")).toDateTime();
}

bool OrderList::isInvoiced(const QString& cislofakt) {
    return !cislofakt.isEmpty() && cislofakt != QLatin1String("N");
}

int OrderList::yearOf(const QString& cisloc) {
    if (cisloc.isEmpty())
        return 0;
    return db_.scalar(QStringLiteral("SELECT ROK FROM obj WHERE CISLOC = ? LIMIT 1"), {cisloc}).toInt();
}

QString OrderList::printTitle(const QString& textFiltr, bool forDay, const QDate& day) {
    return forDay ? textFiltr + QStringLiteral(", datum: ") + CzechFormat::date(day) : textFiltr;
}
