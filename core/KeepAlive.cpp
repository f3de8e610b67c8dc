#include "core/KeepAlive.h"

#include "common/Db.h"
#include "common/Dialogs.h"
#include "core/OrderStops.h"

void KeepAlive::tick() {
    if (!db_.isOpen() || db_.connectionLost())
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
