#include "orders/Claims.h"

#include "common/Refusal.h"

#include <QSqlQuery>

namespace {
// The claim met orders that a transaction still running elsewhere holds locked (another
// workstation claiming, writing or releasing them at this moment), with no holder to name.
const QString kBusy = QStringLiteral("S doklady právě pracuje jiné PC, zkuste to za chvíli znovu.");
constexpr int kLockWaitTimeout = 1205;
} // namespace

Claims::Claims(Db& db, QString cisloPC) : db_(db), cisloPC_(std::move(cisloPC)) {}

void Claims::resetSession() {
    // A connection that broke off has lost its session and its transaction with it; inside the
    // caller's own transaction the caller rolls back.
    if (db_.inTransaction() || db_.connectionLost())
        return;
    try {
        db_.exec(QStringLiteral("ROLLBACK"));
        // The lock wait timeout as it was before the call (a routine of an older database may
        // have left it changed).
        db_.exec(QStringLiteral("SET SESSION innodb_lock_wait_timeout = IFNULL(@zamkni_cekani, "
                                "@@GLOBAL.innodb_lock_wait_timeout)"));
    } catch (const DbError&) {
        // The error of the claim itself is what the user is told.
    }
}

Claims::RoutineResult Claims::callRoutine(const std::function<void()>& call, const QString& concerned,
                                          const QVariantList& binds) {
    try {
        return retryOnConflict(db_, [&] {
            try {
                db_.exec(QStringLiteral("SET @zamkni_cekani = @@SESSION.innodb_lock_wait_timeout"));
                call();
                return readRoutineResult();
            } catch (const DbError& e) {
                // Whatever failed, the session goes on as before the call: no transaction left
                // open, no lock held, the timeout as it was. A lock wait that ran out is a loss to
                // another workstation's transaction, like a deadlock.
                resetSession();
                if (e.code() == kLockWaitTimeout)
                    throw DbError(DbError::Kind::Conflict, e.serverText(), e.code());
                throw;
            }
        });
    } catch (const DbError& e) {
        if (!e.isConflict() || db_.inTransaction())
            throw;
        // Every attempt met locked orders: name a holder when one of the orders has one.
        QSqlQuery held =
            db_.exec(QStringLiteral("SELECT CISLOC, pcpracuje FROM obj WHERE ") + concerned +
                         QStringLiteral(" AND pcpracuje <> '' AND pcpracuje <> ? ORDER BY CISLOC "
                                        "LIMIT 1"),
                     binds + QVariantList{cisloPC_});
        if (held.next()) {
            const Columns col(held);
            refuseHeld({col.value("CISLOC").toString(), col.value("pcpracuje").toString(), 0});
        }
        throw Refusal(kBusy);
    }
}

void Claims::claimOrder(const QString& cisloc) {
    // Taking the order and checking that it was free are one statement: the row lock of the
    // UPDATE decides between two workstations, the affected-row count tells who won. When it
    // fails the row is read to say why; a claim released meanwhile is tried again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        QSqlQuery row =
            db_.exec(QStringLiteral("SELECT pcpracuje, cislofakt FROM obj WHERE cisloc = ?"), {cisloc});
        if (!row.next())
            throw Refusal(QStringLiteral("Doklad ") + cisloc + QStringLiteral(" již neexistuje."));
        const Columns col(row);
        const QString pcpracuje = col.value("pcpracuje").toString();
        const QString cislofakt = col.value("cislofakt").toString();
        if (!cislofakt.isEmpty()) {
            claimInvoice(cislofakt);
            return;
        }
        if (!pcpracuje.isEmpty())
            throw Refusal(QStringLiteral("S dokladem pracuje jiné PC - ") + pcpracuje);
        int taken = 0;
        try {
            taken = retryOnConflict(db_, [&] {
                try {
                    return db_
                        .exec(
                            QStringLiteral("UPDATE obj SET pcpracuje = ? WHERE cisloc = ? AND pcpracuje = '' "
                                           "AND cislofakt = ''"),
                            {cisloPC_, cisloc})
                        .numRowsAffected();
                } catch (const DbError&) {
                    resetSession();
                    throw;
                }
            });
        } catch (const DbError& e) {
            // The order stayed locked by a transaction elsewhere for the whole lock wait.
            if ((e.code() != kLockWaitTimeout && !e.isConflict()) || db_.inTransaction())
                throw;
            const QString holder =
                db_.scalar(QStringLiteral("SELECT pcpracuje FROM obj WHERE cisloc = ?"), {cisloc}).toString();
            if (holder.isEmpty() || holder == cisloPC_)
                throw Refusal(kBusy);
            throw Refusal(QStringLiteral("S dokladem pracuje jiné PC - ") + holder);
        }
        if (taken == 1)
            return;
    }
    // Claimed and released by others three times in a row: report the holder as it is now.
    const QVariant holder =
        db_.scalar(QStringLiteral("SELECT pcpracuje FROM obj WHERE cisloc = ?"), {cisloc});
    throw Refusal(QStringLiteral("S dokladem pracuje jiné PC - ") + holder.toString());
}

Claims::RoutineResult Claims::readRoutineResult() {
    QSqlQuery q =
        db_.exec(QStringLiteral("select @cisloOBJ as cisloOBJ, @PC2 as PC2, @pocetOBJ as pocetOBJ;"));
    RoutineResult r;
    if (q.next()) {
        const Columns col(q);
        r.cisloOBJ = col.value("cisloOBJ").toString();
        r.pc2 = col.value("PC2").toString();
        r.pocetOBJ = col.value("pocetOBJ").toInt();
    }
    return r;
}

void Claims::refuseHeld(const RoutineResult& r) {
    if (r.cisloOBJ.isEmpty())
        return;
    releaseOrders();
    throw Refusal(QStringLiteral("S dokladem ") + r.cisloOBJ + QStringLiteral(" pracuje jiné PC - ") + r.pc2);
}

int Claims::claimInvoice(const QString& cfakt) {
    // The routine's parameters go through session variables: CALL runs as plain text. A call
    // that loses to another workstation's claim is made again; it then names that workstation.
    const RoutineResult r = callRoutine(
        [&] {
            db_.exec(QStringLiteral("SET @zamkni_cfakt = ?, @zamkni_pc = ?"), {cfakt, cisloPC_});
            db_.exec(QStringLiteral("CALL obj_zamkni(@zamkni_cfakt, @zamkni_pc)"));
        },
        QStringLiteral("CISLOFAKT = ?"), {cfakt});
    refuseHeld(r);
    return r.pocetOBJ;
}

int Claims::claimPayerOrders(const QString& menap, int pId) {
    const RoutineResult r = callRoutine(
        [&] {
            db_.exec(QStringLiteral("SET @zamkni_mena = ?, @zamkni_pid = ?, @zamkni_pc = ?"),
                     {menap, pId, cisloPC_});
            db_.exec(QStringLiteral("CALL obj_zamknio(@zamkni_mena, @zamkni_pid, @zamkni_pc)"));
        },
        QStringLiteral("P_id = ? AND MENAP = ? AND CISLOFAKT = '' AND P_PCR <> 'A'"), {pId, menap});
    refuseHeld(r);
    if (r.pocetOBJ < 1)
        throw Refusal(QStringLiteral("není co fakturovat. "));
    return r.pocetOBJ;
}

void Claims::releaseOrders() {
    db_.exec(QStringLiteral("UPDATE obj SET pcpracuje = '' WHERE pcpracuje = ?"), {cisloPC_});
}

void Claims::releaseReceivedInvoices() {
    db_.exec(QStringLiteral("UPDATE pri_fakt SET pcpracuje = '' WHERE pcpracuje = ?"), {cisloPC_});
}

void Claims::unlockAll() {
    db_.exec(QStringLiteral("UPDATE obj SET pcpracuje = ''"));
}

Claims::Release::~Release() {
    try {
        claims_.releaseOrders();
        if (receivedInvoices_)
            claims_.releaseReceivedInvoices();
    } catch (const DbError&) {
        // The connection failed; the claims stay until the next release point.
    }
}
