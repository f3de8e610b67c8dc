#pragma once
#include <QAnyStringView>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include <functional>
#include <stdexcept>
#include <utility>

struct ConnectionSettings;
class QSqlError;

// A database failure as the user is shown it: a Czech sentence chosen by the error code, then,
// after a line break (CR), the server's or client's own text with its code:
//   "Nelze se připojit k databázovému serveru.\rCan't connect to server on '10.0.0.5' (2003)"
class DbError : public std::runtime_error {
public:
    enum class Kind {
        Connect,  // the server cannot be reached or refuses the login
        Lost,     // the connection broke off (server gone, connection killed)
        Conflict, // lost to a concurrent transaction: deadlock or a cluster certification conflict
        Other
    };

    // A failure described by a text of our own (already Czech, shown as it stands).
    explicit DbError(const QString& text);
    DbError(Kind kind, const QString& serverText, int code);
    // From a Qt SQL error; opening is true when it came from opening the connection.
    static DbError fromSqlError(const QSqlError& error, bool opening = false);

    const QString& text() const { return text_; }
    const QString& serverText() const { return serverText_; }
    int code() const { return code_; }
    Kind kind() const { return kind_; }
    bool isConflict() const { return kind_ == Kind::Conflict; }
    bool isConnectionFailure() const { return kind_ == Kind::Connect || kind_ == Kind::Lost; }

    // The Czech sentence of each kind. text() is "<sentence>\r<server's text>", where the sentence
    // of a common server error (too long, duplicate, foreign key, lock wait, login, missing table
    // or column, ...) says its reason instead of (for a refused statement) or after (for a
    // connection failure) the kind's sentence.
    static QString sentence(Kind kind);
    // The kind of a client/server error code (0 = unknown).
    static Kind kindOfCode(int code);

private:
    QString text_;
    QString serverText_;
    int code_ = 0;
    Kind kind_ = Kind::Other;
};

// One statement of a batch: SQL with "?" placeholders and its bound values.
struct SqlStatement {
    QString sql;
    QVariantList binds;
};

// The database helper over one Qt SQL connection. Every value goes in as a bound parameter;
// a failure throws DbError.
//
// Outages: when a statement fails because the connection broke off (DbError::Kind::Lost), the
// next statement first opens the connection again, once, with the same settings (a failure
// there throws Kind::Connect and the one after tries again). Where the settings name several
// hosts (the nodes of a cluster), that reconnect goes to the next host first and then round the
// list, skipping a node that is not ready for work (wsrep_ready OFF); the first open takes the
// hosts from the first on. There, a plain read outside a transaction that meets a broken
// connection, and a statement a node refused as not ready (1047), are sent once more on the next
// host instead of failing; a write is not (its write key tells whether it got in). Session state (@variables)
// does not survive a reconnect; inside an open Db::Transaction no reconnect is made. So a keep-alive that
// runs a statement every so often recovers by itself when the server is back, and an action started after an
// outage works on a fresh connection.
class Db {
public:
    explicit Db(QSqlDatabase db);

    // Registers a QMYSQL connection under the given name with the settings, without opening it
    // (the first statement, or reconnect(), opens it).
    static QSqlDatabase configure(const ConnectionSettings& settings, const QString& connectionName);
    // configure() and open; throws DbError (Kind::Connect) when it cannot be opened.
    static QSqlDatabase open(const ConnectionSettings& settings, const QString& connectionName);

    QSqlDatabase& connection() { return db_; }
    bool isOpen() const { return db_.isOpen(); }
    // Closes and opens the connection again with its settings, after a failure on the next of its
    // hosts; throws DbError (Kind::Connect) when none can be reached.
    void reconnect();
    // How many hosts the connection's settings name ("host" or "host:port" each).
    int hostCount() const;
    // Called with the host's name whenever a reconnect lands on another host than before.
    void onHostChanged(std::function<void(const QString& host)> notify) { hostChanged_ = std::move(notify); }
    // True after a failure that broke the connection, until it is open again.
    bool connectionLost() const { return lost_; }

    // Runs one statement. Without binds it goes as plain text (CALL, DDL, SHOW), with binds as a
    // prepared statement. The query is positioned before its first row.
    // A text value that Windows-1250 cannot hold (the columns can never contain it) is compared
    // as Unicode, so it matches nothing instead of failing with "Illegal mix of collations".
    QSqlQuery exec(const QString& sql, const QVariantList& binds = {});
    // The same for a query that a grid model scrolls through (not forward-only).
    QSqlQuery select(const QString& sql, const QVariantList& binds = {});
    // First column of the first row, or an invalid QVariant when there is none.
    QVariant scalar(const QString& sql, const QVariantList& binds = {});
    // Runs the statements one by one on this connection, stopping at the first error.
    // Session variables (@CisDo ...) carry over from one statement to the next.
    void batch(const QList<SqlStatement>& statements);
    // Appends every statement sent from now on, with its values, to `log` (nullptr: no longer):
    // the benchmarks send the same statements again through the plain client.
    void recordStatements(QList<SqlStatement>* log) { log_ = log; }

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
    bool inTransaction() const { return transactions_ > 0; }

    // How often retryOnConflict() runs its work at most.
    static constexpr int kConflictAttempts = 8;

    // What retryOnConflict() does between two runs: a short random pause, growing with every
    // attempt; on a cluster node, the session then waits before each statement until the changes
    // the cluster has committed are applied here (so the next run sees what it lost to), until
    // the scope ends.
    class RetryScope {
    public:
        explicit RetryScope(Db& db) : db_(db) {}
        ~RetryScope();
        void beforeAttempt(int attempt);
        RetryScope(const RetryScope&) = delete;
        RetryScope& operator=(const RetryScope&) = delete;

    private:
        Db& db_;
        QVariant syncWait_; // the session's wsrep_sync_wait before, when changed
    };

private:
    QSqlQuery run(const QString& sql, const QVariantList& binds, bool forwardOnly);
    QSqlQuery runOnce(const QString& sql, const QVariantList& binds, bool forwardOnly);
    QSqlDatabase db_;
    bool lost_ = false;
    int transactions_ = 0;
    QList<SqlStatement>* log_ = nullptr;
    std::function<void(const QString&)> hostChanged_;
};

struct st_mysql;
struct st_mysql_res;

// One SELECT read row by row as the server sends it (the client holds one row, not the whole
// result), over the connection of a Db, for reads of any size such as a grid's export. The
// values come as the server's texts in UTF-8 (a DECIMAL "-1234.50", a DATE "2024-01-31"), without
// conversion. The bound values (qlonglong, int, QString, QDate or null) are written into the
// statement as escaped literals, since only a plain statement can be read this way. Until the
// object is gone, nothing else may run on that connection.
class StreamedQuery {
public:
    // Throws DbError when the statement is refused.
    StreamedQuery(Db& db, const QString& sql, const QVariantList& binds = {});
    ~StreamedQuery();
    StreamedQuery(const StreamedQuery&) = delete;
    StreamedQuery& operator=(const StreamedQuery&) = delete;

    enum class Type { Text, Number, Date, DateTime };
    int fieldCount() const { return fields_; }
    // The field of this name or alias (any letter case), found once before the rows, as
    // Columns does; a name the result lacks or that two fields share throws DbError.
    int column(QAnyStringView name) const;
    Type type(int field) const { return types_.value(field); }
    // The next row; false after the last one. Throws DbError when the reading breaks off.
    bool next();
    // A field of the current row: nullptr for NULL, else a zero-terminated text of size() bytes.
    const char* data(int field) const;
    unsigned long size(int field) const;

private:
    st_mysql* mysql_ = nullptr;
    st_mysql_res* result_ = nullptr;
    char** row_ = nullptr;
    unsigned long* lengths_ = nullptr;
    int fields_ = 0;
    QList<Type> types_;
    QList<QString> names_;
};

// Runs `work`, one complete short write transaction, again when it loses to a concurrent one.
//
// A transaction can lose to another on any server (InnoDB deadlock) and, on a Galera cluster,
// whenever another node commits a change of the same rows first (certification conflict); both
// arrive as error 1213 (DbError::isConflict()) and everything the transaction did is rolled back.
// Such a transaction is simply run again: `work` is called up to Db::kConflictAttempts times with
// a short random pause between the calls, and the first run that does not conflict decides.
//
// Contract of `work`:
//  - it is the whole transaction: it opens its own Db::Transaction and commits it, or it is one
//    statement or routine call in autocommit (the claim routines, an insert into cisdokl);
//  - it can run again from its beginning: it keeps nothing from a failed run (no half-written
//    state in C++ objects, session variables set again);
//  - it asks the user nothing (a question would be asked again).
// Inside a transaction that the caller opened, nothing is retried (the conflict rolled the whole
// of it back): the error goes up at once, to the retry around that outer transaction.
// Any other error goes up at once. After the last attempt the conflict goes up as a DbError
// (isConflict()); the caller decides what the user sees. The claims, for which a conflict means
// that another workstation got the documents first, show their "S dokladem ... pracuje jiné PC"
// refusal when a run after the conflict names the other workstation, and a "jiné PC" refusal of
// their own when every attempt conflicted.
//
//   const int cislo = retryOnConflict(db, [&] {
//       db.exec("INSERT INTO cisdokl (ROK, TYPD, CISLO0, CISLOPC) VALUES (?, ?, ?, ?)", {...});
//       return db.scalar("SELECT @CisDo").toInt();
//   });
template <typename Work> auto retryOnConflict(Db& db, Work&& work) -> decltype(work()) {
    Db::RetryScope scope(db);
    for (int attempt = 1;; ++attempt) {
        try {
            return work();
        } catch (const DbError& e) {
            if (!e.isConflict() || db.inTransaction() || attempt >= Db::kConflictAttempts)
                throw;
        }
        scope.beforeAttempt(attempt + 1);
    }
}

// The columns of one statement's result, found by their names (a column's name or its alias, any
// letter case), so that a store reads its rows by name and not by their place in the SELECT:
//   QSqlQuery q = db.exec("SELECT id, CAST(KURZ AS CHAR) AS KURZ FROM ...");
//   const Columns col(q);
//   const int id = col["id"], kurz = col["KURZ"]; // found once, before the rows
//   while (q.next())
//       use(q.value(id).toInt(), q.value(kurz).toString());
// A result read once may take col.value("KURZ") (the current row's value) instead.
// A name the result lacks, or that two of its columns share, throws DbError: a misspelt or dropped
// column fails the first time it is read, where QSqlQuery::value(name) would give an empty value
// (or the first of the two) and go on.
class Columns {
public:
    explicit Columns(const QSqlQuery& query) : query_(query), record_(query.record()) {}
    Columns(QSqlQuery&&) = delete; // it reads the query's current row later
    int operator[](QAnyStringView name) const;
    QVariant value(QAnyStringView name) const { return query_.value((*this)[name]); }

private:
    const QSqlQuery& query_;
    QSqlRecord record_;
};

// Quotes a column or table name taken from a fixed list as a MySQL identifier.
QString sqlIdentifier(const QString& name);
