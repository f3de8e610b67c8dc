#include "common/WriteKey.h"

#include "common/Db.h"
#include "common/Dialogs.h"

#include <QUuid>

#include <stdexcept>

namespace {

// With `locking`, a row of a transaction still open on another connection (a write whose client
// connection broke off while the server goes on with it) is waited for instead of read past.
bool keyIn(Db& db, const QString& key, const QString& table, bool locking = false) {
    return db
        .scalar(QStringLiteral("SELECT 1 FROM ") + sqlIdentifier(table) + QStringLiteral(" WHERE ") +
                    sqlIdentifier(WriteKey::column()) + QStringLiteral(" = ? LIMIT 1") +
                    (locking ? QStringLiteral(" LOCK IN SHARE MODE") : QString()),
                {key})
        .isValid();
}

// On a cluster node, the look-up after a broken connection first waits until every change the
// cluster has committed is applied here: a write committed through another node is then seen.
bool keyInAfterLoss(Db& db, const QString& key, const QString& table) {
    QVariant syncWait;
    try {
        if (db.scalar(QStringLiteral("SELECT @@wsrep_on")).toInt() == 1) {
            syncWait = db.scalar(QStringLiteral("SELECT @@SESSION.wsrep_sync_wait"));
            db.exec(QStringLiteral("SET SESSION wsrep_sync_wait = 1"));
        }
    } catch (const DbError& e) {
        if (e.isConnectionFailure())
            throw;
        // No such variable (not MariaDB): no cluster.
    }
    const bool found = keyIn(db, key, table, true);
    if (syncWait.isValid())
        db.exec(QStringLiteral("SET SESSION wsrep_sync_wait = ?"), {syncWait.toInt()});
    return found;
}

} // namespace

WriteKey::WriteKey() {
    renew();
}

void WriteKey::renew() {
    text_ = QUuid::createUuid().toString(QUuid::WithoutBraces);
    foundWritten_ = false;
}

QString WriteKey::unknownText() {
    return QStringLiteral("Spojení s databází bylo přerušeno a nelze zjistit, zda byl zápis proveden.\r"
                          "Akci zopakujte, až bude databáze dostupná: provedený zápis se podruhé neprovede.");
}

bool isWritten(Db& db, const WriteKey& key, const QString& table) {
    return keyIn(db, key.text(), table);
}

void writeOnce(Db& db, WriteKey& key, const QString& table, const std::function<void()>& write) {
    if (db.inTransaction())
        throw std::logic_error("a keyed write inside an open transaction");
    key.foundWritten_ = false;
    bool done = false;
    try {
        done = keyIn(db, key.text(), table);
    } catch (const DbError& e) {
        // The connection broke before this action sent anything: once more, on a new one.
        if (!e.isConnectionFailure())
            throw;
        done = keyIn(db, key.text(), table);
    }
    if (done) {
        key.foundWritten_ = true;
        return;
    }
    try {
        write();
        return;
    } catch (const DbError& e) {
        const bool broken = e.isConnectionFailure() || db.connectionLost();
        bool found = false;
        try {
            found = broken ? keyInAfterLoss(db, key.text(), table) : keyIn(db, key.text(), table);
        } catch (const DbError&) {
            if (!broken)
                throw e;
            throw DbError(WriteKey::unknownText());
        }
        if (found) {
            key.foundWritten_ = true;
            return;
        }
        if (broken)
            throw DbError(WriteKey::notWrittenText());
        throw;
    }
}

void tellFoundWritten(Dialogs& dialogs, const WriteKey& key, const QString& caption) {
    if (key.foundWritten())
        dialogs.showInfo(WriteKey::writtenText(), caption);
}
