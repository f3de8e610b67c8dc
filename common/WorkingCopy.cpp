#include "common/WorkingCopy.h"

#include "common/WorkTables.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <stdexcept>

namespace {

// Working tables are transactional like the shared ones, so a rolled-back write-back also
// restores them.
const QString engine = QStringLiteral(" ENGINE=InnoDB");

} // namespace

WorkingCopy::WorkingCopy(QString cisloPC) : cisloPC_(std::move(cisloPC)) {
    workTable(cisloPC_, QStringLiteral("o")); // throws for a code that may not name a table
}

QString WorkingCopy::table(const QString& suffix) const {
    return workTable(cisloPC_, suffix);
}

QString WorkingCopy::sqlTable(const QString& suffix) const {
    return sqlIdentifier(table(suffix));
}

SqlStatement WorkingCopy::drop(const QString& suffix) const {
    return {QStringLiteral("DROP TABLE IF EXISTS ") + sqlTable(suffix), {}};
}

QList<SqlStatement> WorkingCopy::copyOf(const QString& suffix, const QString& realTable, bool like,
                                        const QString& keyColumn, const QString& key) const {
    const QString t = sqlTable(suffix);
    QList<SqlStatement> out{drop(suffix)};
    if (like)
        out.append({QStringLiteral("CREATE TABLE ") + t + QStringLiteral(" LIKE ") + realTable, {}});
    else
        out.append({QStringLiteral("CREATE TABLE ") + t + engine + QStringLiteral(" SELECT * FROM ") +
                        realTable + QStringLiteral(" LIMIT 0"),
                    {}});
    if (!key.isEmpty())
        out.append({QStringLiteral("INSERT INTO ") + t + QStringLiteral(" SELECT * FROM ") + realTable +
                        QStringLiteral(" WHERE ") + keyColumn + QStringLiteral(" = ? ORDER BY id"),
                    {key}});
    return out;
}

QList<SqlStatement> WorkingCopy::orderHeader(const QString& cisloc) const {
    return copyOf(QStringLiteral("o"), QStringLiteral("obj"), false, QStringLiteral("CISLOC"), cisloc);
}

QList<SqlStatement> WorkingCopy::loadingStops(const QString& cisloc) const {
    return copyOf(QStringLiteral("on"), QStringLiteral("obj_nakla"), true, QStringLiteral("CISLOC"), cisloc);
}

QList<SqlStatement> WorkingCopy::unloadingStops(const QString& cisloc) const {
    return copyOf(QStringLiteral("ov"), QStringLiteral("obj_vykla"), true, QStringLiteral("CISLOC"), cisloc);
}

QList<SqlStatement> WorkingCopy::loadingDisplay() const {
    return copyOf(QStringLiteral("on2"), QStringLiteral("obj_nakla"), true, {}, {});
}

QList<SqlStatement> WorkingCopy::unloadingDisplay() const {
    return copyOf(QStringLiteral("ov2"), QStringLiteral("obj_vykla"), true, {}, {});
}

QList<SqlStatement> WorkingCopy::issuedInvoiceHeader(const QString& cfakt) const {
    return copyOf(QStringLiteral("f"), QStringLiteral("fakt"), false, QStringLiteral("CFAKT"), cfakt);
}

QList<SqlStatement> WorkingCopy::receivedInvoiceHeader() const {
    return copyOf(QStringLiteral("f"), QStringLiteral("pri_fakt"), false, {}, {});
}

QList<SqlStatement> WorkingCopy::invoiceLines(const QString& cfakt, bool orderMark) const {
    QList<SqlStatement> out =
        copyOf(QStringLiteral("fr"), QStringLiteral("fakt_rad"), false, QStringLiteral("CFAKT"), cfakt);
    if (orderMark)
        out.append({QStringLiteral("ALTER TABLE ") + sqlTable(QStringLiteral("fr")) +
                        QStringLiteral(" ADD COLUMN CISLOZ CHAR(4) NOT NULL DEFAULT '' AFTER id"),
                    {}});
    return out;
}

QList<SqlStatement> WorkingCopy::paymentsToOrder(const QDate& dueBy, const QString& currency) const {
    const QString t = sqlTable(QStringLiteral("pri"));
    return {drop(QStringLiteral("pri")),
            {QStringLiteral("CREATE TABLE ") + t + QStringLiteral(" LIKE pri_fakt"), {}},
            {QStringLiteral("INSERT INTO ") + t +
                 QStringLiteral(
                     " SELECT * FROM pri_fakt WHERE NCSD - UHRADA > 0 AND MENA = ? AND SPLATNOST <= ?"),
             {currency, dueBy}}};
}

QList<SqlStatement> WorkingCopy::orderedAmounts() const {
    return {drop(QStringLiteral("pri2")),
            {QStringLiteral("CREATE TABLE ") + sqlTable(QStringLiteral("pri2")) + engine +
                 QStringLiteral(" SELECT PORCIS, SUM(CASTKA) AS CA2 FROM saldo_prikaz WHERE DATUMUHR IS NULL "
                                "GROUP BY PORCIS"),
             {}}};
}

QList<SqlStatement> WorkingCopy::enteredAmounts() const {
    return {drop(QStringLiteral("pri9")),
            {QStringLiteral("CREATE TABLE ") + sqlTable(QStringLiteral("pri9")) + engine +
                 QStringLiteral(" SELECT PC, CISLOC FROM ") + sqlTable(QStringLiteral("pri")) +
                 QStringLiteral(" WHERE PC <> 0"),
             {}}};
}

QList<SqlStatement> WorkingCopy::bankStatement() const {
    return copyOf(QStringLiteral("vyp"), QStringLiteral("saldo_vypis"), true, {}, {});
}

QList<SqlStatement> WorkingCopy::documentUpload() const {
    return copyOf(QStringLiteral("pdf"), QStringLiteral("doklady"), false, {}, {});
}

// ---------------------------------------------------------------------------------------------

bool isImplicitCommit(const QString& sql) {
    static const QRegularExpression ddl(QStringLiteral("^\\s*(CREATE|DROP|ALTER|RENAME|TRUNCATE)\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
    return ddl.match(sql).hasMatch();
}

WriteBack::WriteBack(const WorkingCopy& tables) : tables_(tables) {}

void WriteBack::dropStopKey(const QString& suffix) {
    if (suffix != QLatin1String("on") && suffix != QLatin1String("ov"))
        throw std::invalid_argument("dropStopKey: not a stop table");
    ddl_.append({Step::Kind::DropKey, tables_.table(suffix), {}, {}});
}

void WriteBack::dropLineMark() {
    ddl_.append({Step::Kind::DropColumn, tables_.table(QStringLiteral("fr")), QStringLiteral("CISLOZ"), {}});
}

void WriteBack::recreate(const QList<SqlStatement>& creationForm) {
    for (const SqlStatement& s : creationForm)
        ddl_.append({Step::Kind::Statement, {}, {}, s});
}

void WriteBack::add(const QString& sql, const QVariantList& binds) {
    add(SqlStatement{sql, binds});
}

void WriteBack::add(const SqlStatement& statement) {
    if (isImplicitCommit(statement.sql))
        throw std::logic_error("DDL inside a write-back transaction");
    dml_.append(statement);
}

void WriteBack::copyBack(const QString& suffix, const QString& realTable) {
    add(QStringLiteral("INSERT INTO ") + sqlIdentifier(realTable) + QStringLiteral(" SELECT * FROM ") +
        tables_.sqlTable(suffix));
}

void WriteBack::run(Db& db) const {
    // Its DDL would commit the caller's open transaction half-way.
    if (db.inTransaction())
        throw std::logic_error("write-back inside an open transaction");
    for (const Step& step : ddl_) {
        const QString t = sqlIdentifier(step.table);
        switch (step.kind) {
        case Step::Kind::DropKey:
            if (db.exec(QStringLiteral("SHOW KEYS FROM ") + t + QStringLiteral(" WHERE Key_name = 'PRIMARY'"))
                    .next())
                db.exec(QStringLiteral("ALTER TABLE ") + t +
                        QStringLiteral(" CHANGE COLUMN `id` `id` INT(11) NOT NULL FIRST, DROP PRIMARY KEY"));
            break;
        case Step::Kind::DropColumn:
            if (db.exec(QStringLiteral("SHOW COLUMNS FROM ") + t + QStringLiteral(" LIKE '") + step.column +
                        QStringLiteral("'"))
                    .next())
                db.exec(QStringLiteral("ALTER TABLE ") + t + QStringLiteral(" DROP COLUMN ") +
                        sqlIdentifier(step.column));
            break;
        case Step::Kind::Statement:
            db.exec(step.statement.sql, step.statement.binds);
            break;
        }
    }
    // A transaction that loses to a concurrent one (deadlock, cluster certification) was rolled
    // back as a whole and runs again from its first statement.
    retryOnConflict(db, [&] {
        Db::Transaction tx(db);
        db.batch(dml_);
        tx.commit();
    });
}
