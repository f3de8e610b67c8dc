#pragma once
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <stdexcept>

struct ConnectionSettings;

// A database failure, with the client's error text as the user is shown it.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

// One statement of a batch: SQL with "?" placeholders and its bound values.
struct SqlStatement {
    QString sql;
    QVariantList binds;
};

// The database helper over one Qt SQL connection. Every value goes in as a bound parameter;
// a failure throws DbError with the client's text.
class Db {
public:
    explicit Db(QSqlDatabase db);

    // Opens a QMYSQL connection under the given name; throws DbError when it cannot be opened.
    static QSqlDatabase open(const ConnectionSettings& settings, const QString& connectionName);

    QSqlDatabase& connection() { return db_; }
    bool isOpen() const { return db_.isOpen(); }

    // Runs one statement. Without binds it goes as plain text (CALL, DDL, SHOW), with binds as a
    // prepared statement. The query is positioned before its first row.
    QSqlQuery exec(const QString& sql, const QVariantList& binds = {});
    // The same for a query that a grid model scrolls through (not forward-only).
    QSqlQuery select(const QString& sql, const QVariantList& binds = {});
    // First column of the first row, or an invalid QVariant when there is none.
    QVariant scalar(const QString& sql, const QVariantList& binds = {});
    // Runs the statements one by one on this connection, stopping at the first error.
    // Session variables (@CisDo ...) carry over from one statement to the next.
    void batch(const QList<SqlStatement>& statements);

    // START TRANSACTION ... COMMIT; rolled back when left without commit().
    class Transaction {
    public:
        explicit Transaction(Db& db);
        ~Transaction();
        void commit();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;

    private:
        Db& db_;
        bool done_ = false;
    };

private:
    QSqlQuery run(const QString& sql, const QVariantList& binds, bool forwardOnly);
    QSqlDatabase db_;
};

// Quotes a column or table name taken from a fixed list as a MySQL identifier.
QString sqlIdentifier(const QString& name);
