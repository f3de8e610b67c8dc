#include "core/OverviewStore.h"

#include <QSqlQuery>

#include <map>

namespace {

Money money(const QVariant& v) {
    return Money::fromVariant(v).value_or(Money());
}

QDate firstOfMonth(const QDate& d) {
    return QDate(d.year(), d.month(), 1);
}

QDate lastOfMonth(const QDate& d) {
    return firstOfMonth(d).addMonths(1).addDays(-1);
}

// A row's amount in CZK, rounded to the haléř: EUR times its rate (a missing rate counts as 1).
QString inCzk(const QString& amount, const QString& currency, const QString& rate) {
    return QStringLiteral("ROUND((") + amount + QStringLiteral(") * IF(") + currency +
           QStringLiteral(" = 'CZK', 1, COALESCE(") + rate + QStringLiteral(", 1)), 2)");
}

// The order rows of whole months from `from` to `to`. The year range lets the server walk the
// indexes that begin with ROK.
QString orderPeriod() {
    return QStringLiteral(" WHERE ROK BETWEEN ? AND ? AND DATUM BETWEEN ? AND ?");
}

QVariantList periodBinds(const QDate& from, const QDate& to) {
    const QDate a = firstOfMonth(from);
    const QDate b = lastOfMonth(to);
    return {a.year(), b.year(), a, b};
}

} // namespace

OverviewStore::OverviewStore(Db& db) : db_(db) {}

SqlStatement OverviewStore::monthStatement(const QDate& from, const QDate& to) {
    return {QStringLiteral("SELECT YEAR(DATUM) AS r, MONTH(DATUM) AS m, CAST(SUM(ZISK) AS CHAR) AS zisk, "
                           "CAST(SUM(PROVIZE) AS CHAR) AS provize FROM obj FORCE INDEX (ROK_SUMY)") +
                orderPeriod() + QStringLiteral(" GROUP BY r, m"),
            periodBinds(from, to)};
}

QList<OverviewStore::MonthSums> OverviewStore::monthSums(const QDate& from, const QDate& to) {
    QList<MonthSums> out;
    if (!from.isValid() || !to.isValid())
        return out;
    std::map<std::pair<int, int>, qsizetype> at;
    for (QDate d = firstOfMonth(from); d <= lastOfMonth(to); d = d.addMonths(1)) {
        at[{d.year(), d.month()}] = out.size();
        out.append({d.year(), d.month(), Money(), Money()});
    }
    const SqlStatement s = monthStatement(from, to);
    QSqlQuery q = db_.exec(s.sql, s.binds);
    const Columns col(q);
    const int year = col["r"], month = col["m"], zisk = col["zisk"], provize = col["provize"];
    while (q.next()) {
        const auto i = at.find({q.value(year).toInt(), q.value(month).toInt()});
        if (i == at.end())
            continue;
        out[i->second].zisk = money(q.value(zisk));
        out[i->second].provize = money(q.value(provize));
    }
    return out;
}

SqlStatement OverviewStore::payerStatement(const QDate& from, const QDate& to, int top) {
    const QString revenue = inCzk(QStringLiteral("PC"), QStringLiteral("MENAP"), QStringLiteral("KURZP"));
    QVariantList binds{top};
    binds += periodBinds(from, to);
    // The payers ranked by their revenue; every one below the top goes into one bucket (-1).
    return {QStringLiteral("SELECT t.k, COALESCE(p.ADR1, '') AS nazev, COALESCE(p.ICO, '') AS ico, "
                           "CAST(t.s AS CHAR) AS trzba FROM "
                           "(SELECT IF(rn <= ?, P_id, -1) AS k, SUM(s) AS s FROM "
                           "(SELECT P_id, SUM(") +
                revenue + QStringLiteral(") AS s, ROW_NUMBER() OVER (ORDER BY SUM(") + revenue +
                QStringLiteral(") DESC, P_id) AS rn FROM obj FORCE INDEX (ROK_PLATCE)") + orderPeriod() +
                QStringLiteral(" GROUP BY P_id) AS r GROUP BY k) AS t LEFT JOIN platce p ON p.id = t.k "
                               "ORDER BY t.k = -1, t.s DESC, t.k"),
            binds};
}

QList<OverviewStore::PayerRevenue> OverviewStore::revenueByPayer(const QDate& from, const QDate& to,
                                                                 int top) {
    const SqlStatement s = payerStatement(from, to, top);
    QSqlQuery q = db_.exec(s.sql, s.binds);
    const Columns col(q);
    const int k = col["k"], nazev = col["nazev"], icoColumn = col["ico"], trzba = col["trzba"];
    QList<PayerRevenue> out;
    while (q.next()) {
        PayerRevenue r;
        const int id = q.value(k).toInt();
        r.amount = money(q.value(trzba));
        if (id < 0) {
            r.others = true;
            r.name = QStringLiteral("ostatní");
        } else {
            r.payerId = id;
            const QString name = q.value(nazev).toString().trimmed();
            const QString ico = q.value(icoColumn).toString().trimmed();
            if (id == 0)
                r.name = QStringLiteral("bez plátce");
            else if (!name.isEmpty())
                r.name = name;
            else if (!ico.isEmpty())
                r.name = QStringLiteral("IČO ") + ico;
            else
                r.name = QStringLiteral("plátce č. %1").arg(id);
        }
        out.append(r);
    }
    return out;
}

SqlStatement OverviewStore::ageingStatement(const QDate& today) {
    return {QStringLiteral(
                "SELECT CASE WHEN SPLATNOST >= ? THEN 0 WHEN SPLATNOST >= ? THEN 1 "
                "WHEN SPLATNOST >= ? THEN 2 WHEN SPLATNOST >= ? THEN 3 ELSE 4 END AS b, COUNT(*) AS pocet, "
                "CAST(SUM(") +
                inCzk(QStringLiteral("ZAOK - UHRADA"), QStringLiteral("MENA"), QStringLiteral("KURZ")) +
                QStringLiteral(") AS CHAR) AS czk FROM fakt FORCE INDEX (SPLATNOST_SALDO) "
                               "WHERE SPLATNOST IS NOT NULL AND UHRADA <> ZAOK GROUP BY b"),
            {today, today.addDays(-30), today.addDays(-60), today.addDays(-90)}};
}

QList<OverviewStore::AgeingBucket> OverviewStore::receivablesAgeing(const QDate& today) {
    QList<AgeingBucket> out;
    for (int b = 0; b < BucketCount; ++b)
        out.append({Bucket(b), Money(), 0});
    const SqlStatement s = ageingStatement(today);
    QSqlQuery q = db_.exec(s.sql, s.binds);
    const Columns col(q);
    const int bucket = col["b"], pocet = col["pocet"], czk = col["czk"];
    while (q.next()) {
        const int b = q.value(bucket).toInt();
        if (b < 0 || b >= BucketCount)
            continue;
        out[b].count = q.value(pocet).toInt();
        out[b].czk = money(q.value(czk));
    }
    return out;
}

QString OverviewStore::bucketTitle(Bucket b) {
    switch (b) {
    case NotDue:
        return QStringLiteral("ještě nesplatné");
    case Days1To30:
        return QStringLiteral("1–30 dní po splatnosti");
    case Days31To60:
        return QStringLiteral("31–60 dní po splatnosti");
    case Days61To90:
        return QStringLiteral("61–90 dní po splatnosti");
    case Over90:
    case BucketCount:
        break;
    }
    return QStringLiteral("více než 90 dní po splatnosti");
}

RowCondition OverviewStore::bucketDueDates(Bucket b, const QDate& today) {
    RowCondition c;
    const QString due = QStringLiteral("SPLATNOST");
    // Bucket n holds the days after the due date from its first to its last day.
    static constexpr int first[] = {0, 1, 31, 61, 91};
    static constexpr int last[] = {0, 30, 60, 90, 0};
    if (b == NotDue) {
        c.addDate(due, RowCondition::Op::Ge, today);
        return c;
    }
    if (b != Over90)
        c.addDate(due, RowCondition::Op::Ge, today.addDays(-last[b]));
    c.addDate(due, RowCondition::Op::Le, today.addDays(-first[b]));
    return c;
}

SqlStatement OverviewStore::payablesStatement(const QDate& today, int days) {
    const QString left =
        inCzk(QStringLiteral("NCSD - UHRADA"), QStringLiteral("MENA"), QStringLiteral("KURZ"));
    return {QStringLiteral("SELECT D_id, MAX(D_ADRESA) AS nazev, COUNT(*) AS pocet, CAST(SUM(") + left +
                QStringLiteral(
                    ") AS CHAR) AS czk FROM pri_fakt WHERE SPLATNOST BETWEEN ? AND ? AND UHRADA <> NCSD "
                    "GROUP BY D_id ORDER BY SUM(") +
                left + QStringLiteral(") DESC, D_id"),
            {today, today.addDays(days)}};
}

QList<OverviewStore::CarrierDue> OverviewStore::payablesDue(const QDate& today, int days) {
    const SqlStatement s = payablesStatement(today, days);
    QSqlQuery q = db_.exec(s.sql, s.binds);
    const Columns col(q);
    const int dId = col["D_id"], nazev = col["nazev"], pocet = col["pocet"], czk = col["czk"];
    QList<CarrierDue> out;
    while (q.next()) {
        CarrierDue c;
        c.carrierId = q.value(dId).toInt();
        c.name = q.value(nazev).toString().trimmed();
        if (c.name.isEmpty())
            c.name = c.carrierId == 0 ? QStringLiteral("bez dopravce")
                                      : QStringLiteral("dopravce č. %1").arg(c.carrierId);
        c.count = q.value(pocet).toInt();
        c.czk = money(q.value(czk));
        out.append(c);
    }
    return out;
}

RowCondition OverviewStore::payablesCondition(const QDate& today, int days, int carrierId) {
    RowCondition c;
    c.addDate(QStringLiteral("SPLATNOST"), RowCondition::Op::Ge, today);
    c.addDate(QStringLiteral("SPLATNOST"), RowCondition::Op::Le, today.addDays(days));
    if (carrierId >= 0)
        c.addInteger(QStringLiteral("D_id"), RowCondition::Op::Eq, carrierId);
    return c;
}

QList<SqlStatement> OverviewStore::statements(const QDate& from, const QDate& to, const QDate& today) {
    return {monthStatement(from, to), monthStatement(from.addYears(-1), to.addYears(-1)),
            payerStatement(from, to, 10), ageingStatement(today), payablesStatement(today, 14)};
}
