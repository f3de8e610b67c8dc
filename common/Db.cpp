#include "common/Db.h"

#include "common/ConnectionSettings.h"
#include "common/Cp1250.h"

#include <QDate>
#include <QHash>
#include <QMutex>
#include <QRandomGenerator>
#include <QSqlDriver>
#include <QSqlError>
#include <QThread>

#include <algorithm>

#include <mysql.h>

namespace {

// The hosts each configured connection may use, by connection name (a Qt connection knows one
// host only), with the settings' port for the hosts that name none of their own.
struct HostList {
    QStringList hosts;
    int port = 3306;
};
QMutex hostListsLock;
QHash<QString, HostList> hostLists;

HostList hostsOf(const QSqlDatabase& db) {
    QMutexLocker lock(&hostListsLock);
    HostList list = hostLists.value(db.connectionName());
    if (list.hosts.isEmpty())
        list = {{db.hostName()}, db.port()};
    return list;
}

// "host", "host:port" or "[v6 address]:port"; a bare IPv6 address has no port of its own.
std::pair<QString, int> hostAndPort(const QString& entry, int defaultPort) {
    const qsizetype colon = entry.lastIndexOf(u':');
    const bool bracketed = entry.startsWith(u'[');
    if (colon > 0 && (bracketed ? entry[colon - 1] == u']' : entry.indexOf(u':') == colon)) {
        bool ok = false;
        const int port = entry.mid(colon + 1).toInt(&ok);
        if (ok && port > 0 && port < 65536)
            return {bracketed ? entry.mid(1, colon - 2) : entry.left(colon), port};
    }
    return {entry, defaultPort};
}

// A cluster node that is up but not yet (or no longer) part of the cluster's primary component
// answers every statement with error 1047; a plain server has no such status.
bool nodeReady(const QSqlDatabase& db) {
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT @@GLOBAL.wsrep_on")) || !q.next() || q.value(0).toInt() != 1)
        return true; // not a cluster node (a plain MariaDB says wsrep_ready OFF)
    if (!q.exec(QStringLiteral("SHOW STATUS LIKE 'wsrep_ready'")) || !q.next())
        return true;
    return Columns(q).value("Value").toString().compare(QLatin1String("OFF"), Qt::CaseInsensitive) != 0;
}

QString serverTextOf(const QSqlError& e) {
    QString t = e.databaseText();
    if (t.isEmpty())
        t = e.driverText();
    if (t.isEmpty())
        t = e.text();
    if (!e.nativeErrorCode().isEmpty())
        t += QStringLiteral(" (") + e.nativeErrorCode() + u')';
    return t;
}

// Whether the cp1250 columns could hold the text (else no stored value can equal it).
bool fitsCp1250(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() >= 0x80)
            return fromCp1250(toCp1250(text)) == text;
    return true;
}

// Positions of the "?" placeholders in sql, outside quoted texts, quoted names and comments.
QList<qsizetype> placeholders(const QString& sql) {
    QList<qsizetype> at;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"' || c == u'`') {
            for (++i; i < n && sql[i] != c; ++i)
                if (sql[i] == u'\\' && c != u'`')
                    ++i;
        } else if (c == u'#' || (c == u'-' && sql.mid(i, 3) == QLatin1String("-- "))) {
            while (i < n && sql[i] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 1;
        } else if (c == u'?') {
            at << i;
        }
    }
    return at;
}

// A text bind that cp1250 cannot hold would have to be converted to the column's character set
// for the comparison, which the server refuses ("Illegal mix of collations"). Given an explicit
// Unicode collation the column is converted instead: the comparison runs and, as no stored value
// can contain such a character, an equality matches nothing. Storing such a value still fails,
// as it must.
QString withUnicodeComparisons(const QString& sql, const QVariantList& binds) {
    QList<qsizetype> wide;
    const QList<qsizetype> at = placeholders(sql);
    for (qsizetype i = 0; i < binds.size() && i < at.size(); ++i)
        if (binds[i].typeId() == QMetaType::QString && !fitsCp1250(binds[i].toString()))
            wide << at[i];
    if (wide.isEmpty())
        return sql;
    QString out = sql;
    for (qsizetype k = wide.size() - 1; k >= 0; --k)
        out.replace(wide[k], 1, QStringLiteral("(? COLLATE utf8mb4_bin)"));
    return out;
}

} // namespace

DbError::DbError(const QString& text)
    : std::runtime_error(text.toStdString()), text_(text), serverText_(text) {}

namespace {

// The first name the server quotes in its message ("... for column 'D_ADRESA' at row 1").
QString quotedName(const QString& serverText) {
    const qsizetype a = serverText.indexOf(u'\'');
    const qsizetype b = a < 0 ? -1 : serverText.indexOf(u'\'', a + 1);
    if (b < 0)
        return {};
    return serverText.mid(a + 1, b - a - 1);
}

// The sentence of the whole message: the kind's sentence, made precise by the code where the
// server's reason is a common one.
QString describe(DbError::Kind kind, int code, const QString& serverText) {
    QString name = quotedName(serverText);
    // "database.table": the table is what the user may recognise.
    if (code == 1146)
        name = name.mid(name.lastIndexOf(u'.') + 1);
    const auto named = [&](const QString& withName, const QString& without) {
        return name.isEmpty() ? without : withName.arg(name);
    };
    QString detail;
    switch (code) {
    case 1406:
        detail = named(QStringLiteral("Text je delší, než kolik pole %1 v databázi pojme; zkraťte ho."),
                       QStringLiteral("Text je delší, než kolik pole v databázi pojme; zkraťte ho."));
        break;
    case 1062:
        detail =
            named(QStringLiteral("Záznam s hodnotou „%1“ už v databázi je; tato hodnota se nesmí opakovat."),
                  QStringLiteral("Takový záznam už v databázi je; hodnota se nesmí opakovat."));
        break;
    case 1451:
        detail = QStringLiteral("Záznam nelze smazat ani změnit: odkazují na něj jiné záznamy.");
        break;
    case 1452:
        detail = QStringLiteral("Záznam odkazuje na údaj, který v databázi není.");
        break;
    case 1205:
        detail = QStringLiteral("Data právě upravuje jiné pracoviště a nepodařilo se na ně dočkat; akci "
                                "zopakujte za chvíli.");
        break;
    case 1048:
        detail = named(QStringLiteral("Pole %1 musí být vyplněno."),
                       QStringLiteral("Povinné pole není vyplněno."));
        break;
    case 1264:
        detail = named(QStringLiteral("Číslo je mimo rozsah pole %1."),
                       QStringLiteral("Číslo je mimo rozsah pole."));
        break;
    case 1292:
    case 1366:
        // The server quotes the value here, not the column.
        detail =
            QStringLiteral("Hodnotu nelze uložit: neplatné datum nebo číslo, nebo znak, který databáze neumí "
                           "zapsat.");
        break;
    case 1146:
        detail = named(QStringLiteral("Tabulka %1 v databázi chybí."),
                       QStringLiteral("Tabulka v databázi chybí."));
        break;
    case 1054:
        detail =
            named(QStringLiteral("Sloupec %1 v databázi chybí; databáze neodpovídá této verzi programu."),
                  QStringLiteral("Sloupec v databázi chybí; databáze neodpovídá této verzi programu."));
        break;
    case 1142:
    case 1143:
    case 1370:
        detail = QStringLiteral("Uživatel databáze nemá k této akci oprávnění.");
        break;
    case 1044:
    case 1045:
        detail = QStringLiteral("Server odmítl přihlášení: zkontrolujte uživatele a heslo v dorva.ini (sekce "
                                "LogON).");
        break;
    case 1049:
        detail = named(QStringLiteral("Databáze %1 na serveru není (dorva.ini, sekce LogON, klíč Database)."),
                       QStringLiteral("Databáze na serveru není (dorva.ini, sekce LogON, klíč Database)."));
        break;
    case 1040:
        detail = QStringLiteral("Server má právě příliš mnoho spojení; zkuste to za chvíli.");
        break;
    case 2002:
    case 2003:
    case 2005:
        detail =
            QStringLiteral("Server neběží nebo není ze sítě dostupný (dorva.ini, sekce LogON, klíče IP a "
                           "SQLport).");
        break;
    default:
        break;
    }
    if (detail.isEmpty())
        return DbError::sentence(kind);
    // A refusal of the statement is said by its reason alone; a connection failure keeps its own
    // sentence first.
    return kind == DbError::Kind::Other ? detail : DbError::sentence(kind) + u' ' + detail;
}

} // namespace

DbError::DbError(Kind kind, const QString& serverText, int code)
    : std::runtime_error(QString(describe(kind, code, serverText) + u'\r' + serverText).toStdString()),
      text_(describe(kind, code, serverText) + u'\r' + serverText), serverText_(serverText), code_(code),
      kind_(kind) {}

DbError DbError::fromSqlError(const QSqlError& error, bool opening) {
    const int code = error.nativeErrorCode().toInt();
    return DbError(opening ? Kind::Connect : kindOfCode(code), serverTextOf(error), code);
}

QString DbError::sentence(Kind kind) {
    switch (kind) {
    case Kind::Connect:
        return QStringLiteral("Nelze se připojit k databázovému serveru.");
    case Kind::Lost:
        return QStringLiteral("Spojení s databází bylo přerušeno.");
    case Kind::Conflict:
        return QStringLiteral("Stejná data právě měnilo jiné pracoviště; akci zopakujte.");
    case Kind::Other:
        break;
    }
    return QStringLiteral("Databáze příkaz odmítla.");
}

DbError::Kind DbError::kindOfCode(int code) {
    switch (code) {
    case 1040: // too many connections
    case 1044: // access denied to the database
    case 1045: // access denied (login)
    case 1049: // unknown database
    case 1129: // host blocked
    case 1130: // host not allowed
    case 2002: // no local server (socket)
    case 2003: // cannot connect to the host
    case 2005: // unknown host
    case 2026: // TLS failure
        return Kind::Connect;
    case 1053: // server shutting down
    case 1927: // connection killed
    case 2006: // server has gone away
    case 2013: // lost connection during a query
    case 2055: // lost connection at reading
    case 4031: // disconnected for inactivity
    case 1047: // cluster node not ready (WSREP has not yet prepared node for application use)
        return Kind::Lost;
    case 1213: // deadlock, cluster certification conflict
        return Kind::Conflict;
    default:
        return Kind::Other;
    }
}

Db::Db(QSqlDatabase db) : db_(std::move(db)) {}

QSqlDatabase Db::configure(const ConnectionSettings& s, const QString& connectionName) {
    QSqlDatabase db = QSqlDatabase::contains(connectionName)
                          ? QSqlDatabase::database(connectionName, false)
                          : QSqlDatabase::addDatabase("QMYSQL", connectionName);
    if (db.isOpen())
        db.close();
    const QStringList hosts = s.hosts();
    {
        QMutexLocker lock(&hostListsLock);
        hostLists.insert(connectionName, {hosts, s.portNumber()});
    }
    const auto [host, port] = hostAndPort(hosts.first(), s.portNumber());
    db.setHostName(host);
    db.setUserName(s.user);
    db.setPassword(s.password);
    db.setPort(port);
    db.setDatabaseName(s.database);
    db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=10"));
    return db;
}

QSqlDatabase Db::open(const ConnectionSettings& s, const QString& connectionName) {
    Db db(configure(s, connectionName));
    db.reconnect();
    return db.connection();
}

void Db::reconnect() {
    const bool afterFailure = lost_;
    lost_ = true;
    if (db_.isOpen())
        db_.close();
    const HostList list = hostsOf(db_);
    const int n = int(list.hosts.size());
    int before = 0; // the entry the connection was on
    for (int i = 0; i < n; ++i)
        if (hostAndPort(list.hosts[i], list.port) == std::pair(db_.hostName(), db_.port())) {
            before = i;
            break;
        }
    const int first = before + (afterFailure && n > 1 ? 1 : 0);
    DbError last(DbError::Kind::Connect, QString(), 0);
    for (int k = 0; k < n; ++k) {
        const int at = (first + k) % n;
        const QString& entry = list.hosts[at];
        if (n > 1) { // one host stays as the connection was configured
            const auto [host, port] = hostAndPort(entry, list.port);
            db_.setHostName(host);
            db_.setPort(port);
        }
        if (!db_.open()) {
            last = DbError::fromSqlError(db_.lastError(), true);
            continue;
        }
        if (n > 1 && !nodeReady(db_)) {
            db_.close();
            last = DbError(
                DbError::Kind::Connect,
                QStringLiteral("WSREP has not yet prepared node for application use (") + entry + u')', 1047);
            continue;
        }
        lost_ = false;
        if (at != before && hostChanged_)
            hostChanged_(entry);
        return;
    }
    throw last;
}

int Db::hostCount() const {
    return int(hostsOf(db_).hosts.size());
}

QSqlQuery Db::exec(const QString& sql, const QVariantList& binds) {
    return run(sql, binds, true);
}

QSqlQuery Db::select(const QString& sql, const QVariantList& binds) {
    return run(sql, binds, false);
}

namespace {

// A statement that, sent again on a new connection to another node, reads the same: a plain read
// that takes no locks, writes nothing and uses no session variables of the connection it lost.
bool isPlainRead(const QString& sql) {
    const QString t = sql.trimmed();
    const bool read = t.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive) ||
                      t.startsWith(QLatin1String("SHOW"), Qt::CaseInsensitive);
    return read && !t.contains(u'@') && !t.contains(QLatin1String(" INTO "), Qt::CaseInsensitive) &&
           !t.contains(QLatin1String("FOR UPDATE"), Qt::CaseInsensitive) &&
           !t.contains(QLatin1String("SHARE MODE"), Qt::CaseInsensitive);
}

} // namespace

QSqlQuery Db::run(const QString& sql, const QVariantList& binds, bool forwardOnly) {
    try {
        return runOnce(sql, binds, forwardOnly);
    } catch (const DbError& e) {
        // On a cluster, a node that broke off or is not ready leaves a statement outside a
        // transaction to the next node: one that the node refused unrun (1047) and uses no
        // session variables, or a plain read. The user then sees only the note of the move.
        const bool unrun = e.code() == 1047 && !sql.contains(u'@');
        if (e.kind() != DbError::Kind::Lost || transactions_ > 0 || hostCount() < 2 ||
            !(unrun || isPlainRead(sql)))
            throw;
        return runOnce(sql, binds, forwardOnly);
    }
}

QSqlQuery Db::runOnce(const QString& sql, const QVariantList& binds, bool forwardOnly) {
    if (db_.isValid() && (lost_ || !db_.isOpen())) {
        if (transactions_ > 0)
            throw DbError(DbError::Kind::Lost, QStringLiteral("transakce byla přerušena"), 2013);
        reconnect();
    }
    if (log_)
        log_->append({sql, binds});
    QSqlQuery q(db_);
    q.setForwardOnly(forwardOnly);
    bool ok;
    if (binds.isEmpty()) {
        ok = q.exec(sql);
    } else {
        ok = q.prepare(withUnicodeComparisons(sql, binds));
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
    if (!ok) {
        DbError e = DbError::fromSqlError(q.lastError());
        if (e.kind() == DbError::Kind::Lost || e.kind() == DbError::Kind::Connect)
            lost_ = true;
        throw e;
    }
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

void Db::RetryScope::beforeAttempt(int attempt) {
    // Spread the retries of competing workstations: a random pause that doubles with every attempt
    // (up to 10 ms before the second run, up to 640 ms before the eighth).
    const int longest = 10 << (attempt - 2);
    QThread::msleep(ulong(1 + QRandomGenerator::global()->bounded(longest)));
    if (attempt != 2)
        return;
    try {
        if (db_.scalar(QStringLiteral("SELECT @@wsrep_on")).toInt() == 1) {
            syncWait_ = db_.scalar(QStringLiteral("SELECT @@SESSION.wsrep_sync_wait"));
            db_.exec(QStringLiteral("SET SESSION wsrep_sync_wait = 15"));
        }
    } catch (const DbError&) {
        // Not a cluster node (no such variable); the pause alone serves.
    }
}

Db::RetryScope::~RetryScope() {
    if (!syncWait_.isValid())
        return;
    try {
        db_.exec(QStringLiteral("SET SESSION wsrep_sync_wait = ?"), {syncWait_.toInt()});
    } catch (const DbError&) {
    }
}

Db::Transaction::Transaction(Db& db) : db_(db) {
    db_.exec(QStringLiteral("START TRANSACTION"));
    ++db_.transactions_;
}

Db::Transaction::~Transaction() {
    if (done_)
        return;
    --db_.transactions_;
    if (db_.lost_)
        return; // the server rolls a broken connection's transaction back by itself
    try {
        db_.exec(QStringLiteral("ROLLBACK"));
    } catch (const DbError&) {
        // The connection is gone; the server rolls back by itself.
    }
}

void Db::Transaction::commit() {
    db_.exec(QStringLiteral("COMMIT"));
    done_ = true;
    --db_.transactions_;
}

namespace {

// The one field of `count` whose name (nameAt(i)) is `name` in any letter case.
template <typename NameAt> int columnByName(int count, NameAt nameAt, QAnyStringView name) {
    int found = -1;
    for (int i = 0; i < count; ++i) {
        if (QAnyStringView::compare(nameAt(i), name, Qt::CaseInsensitive) != 0)
            continue;
        if (found >= 0)
            throw DbError(QStringLiteral("Výsledek dotazu má více sloupců jménem ") + name.toString() + u'.');
        found = i;
    }
    if (found < 0)
        throw DbError(QStringLiteral("Výsledek dotazu nemá sloupec ") + name.toString() + u'.');
    return found;
}

} // namespace

int Columns::operator[](QAnyStringView name) const {
    return columnByName(
        record_.count(), [this](int i) { return record_.fieldName(i); }, name);
}

QString sqlIdentifier(const QString& name) {
    QString n = name;
    n.replace(u'`', QStringLiteral("``"));
    return u'`' + n + u'`';
}

namespace {

DbError clientError(MYSQL* mysql) {
    const int code = int(mysql_errno(mysql));
    return DbError(DbError::kindOfCode(code),
                   QString::fromUtf8(mysql_error(mysql)) + QStringLiteral(" (%1)").arg(code), code);
}

// A bound value as an SQL literal of the statement (texts escaped by the client library for the
// connection's character set).
QString literal(MYSQL* mysql, const QVariant& v) {
    if (v.isNull() && v.typeId() != QMetaType::QString)
        return QStringLiteral("NULL");
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return v.toString();
    case QMetaType::Double:
        return QString::number(v.toDouble(), 'g', 17);
    case QMetaType::QDate:
        return QStringLiteral("'") + v.toDate().toString(Qt::ISODate) + u'\'';
    case QMetaType::QString: {
        const QString text = v.toString();
        const QByteArray from = text.toUtf8();
        QByteArray to(from.size() * 2 + 1, Qt::Uninitialized);
        to.resize(qsizetype(mysql_real_escape_string(mysql, to.data(), from.constData(), from.size())));
        const QString quoted = QStringLiteral("'") + QString::fromUtf8(to) + u'\'';
        // As for a bound text (withUnicodeComparisons): compared as Unicode when cp1250 lacks it.
        return fitsCp1250(text) ? quoted
                                : QStringLiteral("(") + quoted + QStringLiteral(" COLLATE utf8mb4_bin)");
    }
    default:
        throw DbError(
            QStringLiteral("Hodnotu typu %1 nelze zapsat do dotazu.").arg(QString::fromLatin1(v.typeName())));
    }
}

StreamedQuery::Type typeOf(enum_field_types t) {
    switch (t) {
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
        return StreamedQuery::Type::Date;
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
        return StreamedQuery::Type::DateTime;
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
    case MYSQL_TYPE_YEAR:
        return StreamedQuery::Type::Number;
    default:
        return StreamedQuery::Type::Text;
    }
}

} // namespace

StreamedQuery::StreamedQuery(Db& db, const QString& sql, const QVariantList& binds) {
    if (!db.isOpen() || db.connectionLost())
        db.exec(QStringLiteral("DO 0")); // opens or reopens the connection as any statement would
    const QVariant handle = db.connection().driver()->handle();
    // Qt's MySQL driver hands out its MYSQL* (named by the struct behind the typedef).
    const char* name = handle.typeName();
    if ((qstrcmp(name, "MYSQL*") != 0 && qstrcmp(name, "st_mysql*") != 0) ||
        !*static_cast<MYSQL* const*>(handle.constData()))
        throw DbError(QStringLiteral("Spojení s databází nelze číst po řádcích."));
    mysql_ = *static_cast<MYSQL* const*>(handle.constData());
    QString text = sql;
    const QList<qsizetype> at = placeholders(sql);
    if (at.size() != binds.size())
        throw DbError(QStringLiteral("Počet hodnot dotazu nesouhlasí s jeho místy pro hodnoty."));
    for (qsizetype k = at.size() - 1; k >= 0; --k)
        text.replace(at[k], 1, literal(mysql_, binds[k]));
    const QByteArray utf8 = text.toUtf8();
    if (mysql_real_query(mysql_, utf8.constData(), static_cast<unsigned long>(utf8.size())) != 0)
        throw clientError(mysql_);
    result_ = mysql_use_result(mysql_);
    if (!result_)
        throw mysql_errno(mysql_) ? clientError(mysql_)
                                  : DbError(QStringLiteral("Dotaz nevrátil žádné řádky."));
    fields_ = int(mysql_num_fields(result_));
    const MYSQL_FIELD* f = mysql_fetch_fields(result_);
    for (int i = 0; i < fields_; ++i) {
        types_ << typeOf(f[i].type);
        names_ << QString::fromUtf8(f[i].name, f[i].name_length);
    }
}

int StreamedQuery::column(QAnyStringView name) const {
    return columnByName(
        int(names_.size()), [this](int i) { return names_[i]; }, name);
}

StreamedQuery::~StreamedQuery() {
    if (result_)
        mysql_free_result(result_); // reads off what the server still sends
}

bool StreamedQuery::next() {
    row_ = mysql_fetch_row(result_);
    if (!row_) {
        lengths_ = nullptr;
        if (mysql_errno(mysql_))
            throw clientError(mysql_);
        return false;
    }
    lengths_ = mysql_fetch_lengths(result_);
    return true;
}

const char* StreamedQuery::data(int field) const {
    return row_ && field >= 0 && field < fields_ ? row_[field] : nullptr;
}

unsigned long StreamedQuery::size(int field) const {
    return lengths_ && field >= 0 && field < fields_ ? lengths_[field] : 0;
}
