#include "orders/Claims.h"

#include "common/Refusal.h"

#include <QSqlQuery>

Claims::Claims(Db& db, QString cisloPC) : db_(db), cisloPC_(std::move(cisloPC)) {}

void Claims::claimOrder(const QString& cisloc) {
    // Taking the order and checking that it was free are one statement: the row lock of the
    // UPDATE decides between two workstations, the affected-row count tells who won. When it
    // fails the row is read to say why; a claim released meanwhile is tried again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        QSqlQuery row =
            db_.exec(QStringLiteral("SELECT pcpracuje, cislofakt FROM obj WHERE cisloc = ?"), {cisloc});
        if (!row.next())
            throw Refusal(QStringLiteral("Doklad ") + cisloc + QStringLiteral(" již neexistuje."));
        const QString pcpracuje = row.value(0).toString();
        const QString cislofakt = row.value(1).toString();
        if (!cislofakt.isEmpty()) {
            claimInvoice(cislofakt);
            return;
        }
        if (!pcpracuje.isEmpty())
            throw Refusal(QStringLiteral("S dokladem pracuje jiné PC - ") + pcpracuje);
        const int taken = retryOnConflict(db_, [&] {
            return db_
                .exec(QStringLiteral("UPDATE obj SET pcpracuje = ? WHERE cisloc = ? AND pcpracuje = '' AND "
                                     "cislofakt = ''"),
                      {cisloPC_, cisloc})
                .numRowsAffected();
        });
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
        r.cisloOBJ = q.value(0).toString();
        r.pc2 = q.value(1).toString();
        r.pocetOBJ = q.value(2).toInt();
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
    const RoutineResult r = retryOnConflict(db_, [&] {
        db_.exec(QStringLiteral("SET @zamkni_cfakt = ?, @zamkni_pc = ?"), {cfakt, cisloPC_});
        db_.exec(QStringLiteral("CALL obj_zamkni(@zamkni_cfakt, @zamkni_pc)"));
        return readRoutineResult();
    });
    refuseHeld(r);
    return r.pocetOBJ;
}

int Claims::claimPayerOrders(const QString& menap, int pId) {
    const RoutineResult r = retryOnConflict(db_, [&] {
        db_.exec(QStringLiteral("SET @zamkni_mena = ?, @zamkni_pid = ?, @zamkni_pc = ?"),
                 {menap, pId, cisloPC_});
        db_.exec(QStringLiteral("CALL obj_zamknio(@zamkni_mena, @zamkni_pid, @zamkni_pc)"));
        return readRoutineResult();
    });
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
