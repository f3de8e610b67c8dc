#include "core/KeepAlive.h"

#include "common/Db.h"
#include "common/Dialogs.h"
#include "core/OrderStops.h"

void KeepAlive::tick() {
    // With one host the next action reopens a lost connection; with the nodes of a cluster the
    // keep-alive moves to the next node itself, so that the workstation is ready again at once.
    if (!db_.isOpen() || (db_.connectionLost() && db_.hostCount() < 2))
        return;
    try {
        OrderStops::keepAlive(db_);
        failed_ = false;
    } catch (const DbError& e) {
        if (!failed_)
            dialogs_.showError(e.text(), QStringLiteral("Chyba databáze"));
        failed_ = true;
    }
}
