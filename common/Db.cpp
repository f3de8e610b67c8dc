#include "common/Db.h"

#include "common/ConnectionSettings.h"

#include <QSqlError>

namespace {

QString errorText(const QSqlError& e) {
    QString t = e.databaseText();
    if (t.isEmpty())
        t = e.text();
    if (!e.nativeErrorCode().isEmpty())
        t += QStringLiteral(" (") + e.nativeErrorCode() + u')';
    return t;
}

} // namespace

Db::Db(QSqlDatabase db) : db_(std::move(db)) {}

QSqlDatabase Db::open(const ConnectionSettings& s, const QString& connectionName) {
    QSqlDatabase db = QSqlDatabase::contains(connectionName)
                          ? QSqlDatabase::database(connectionName, false)
                          : QSqlDatabase::addDatabase("QMYSQL", connectionName);
    if (db.isOpen())
        db.close();
    db.setHostName(s.host);
    db.setUserName(s.user);
    db.setPassword(s.password);
    db.setPort(s.portNumber());
    db.setDatabaseName(s.database);
    db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=10"));
    if (!db.open())
        throw DbError(errorText(db.lastError()));
    return db;
}

QSqlQuery Db::exec(const QString& sql, const QVariantList& binds) {
    return run(sql, binds, true);
}

QSqlQuery Db::select(const QString& sql, const QVariantList& binds) {
    return run(sql, binds, false);
}

QSqlQuery Db::run(const QString& sql, const QVariantList& binds, bool forwardOnly) {
    QSqlQuery q(db_);
    q.setForwardOnly(forwardOnly);
    bool ok;
    if (binds.isEmpty()) {
        ok = q.exec(sql);
    } else {
        ok = q.prepare(sql);
        if (ok) {
            for (const QVariant& v : binds) {
                // A null QString would go as SQL NULL; text values are meant as text, "" included.
                if (v.typeId() == QMetaType::QString && v.toString().isNull())
                    q.addBindValue(QStringLiteral(""));
                else
                    q.addBindValue(v);
            }
            ok = q.exec();
        }
    }
    if (!ok)
        throw DbError(errorText(q.lastError()));
    return q;
}

QVariant Db::scalar(const QString& sql, const QVariantList& binds) {
    QSqlQuery q = exec(sql, binds);
    return q.next() ? q.value(0) : QVariant();
}

void Db::batch(const QList<SqlStatement>& statements) {
    for (const SqlStatement& s : statements)
        exec(s.sql, s.binds);
}

Db::Transaction::Transaction(Db& db) : db_(db) {
    db_.exec(QStringLiteral("START TRANSACTION"));
}

Db::Transaction::~Transaction() {
    if (!done_) {
        try {
            db_.exec(QStringLiteral("ROLLBACK"));
        } catch (const DbError&) {
            // The connection is gone; the server rolls back by itself.
        }
    }
}

void Db::Transaction::commit() {
    db_.exec(QStringLiteral("COMMIT"));
    done_ = true;
}

QString sqlIdentifier(const QString& name) {
    QString n = name;
    n.replace(u'`', QStringLiteral("``"));
    return u'`' + n + u'`';
}
