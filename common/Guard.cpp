/*
 * Turns exceptions from an action into an error box and false; DbError is caught first because it
 * is also a std::exception.
 */
#include "common/Guard.h"

#include "common/Db.h"
#include "common/Dialogs.h"

bool guarded(Dialogs& dialogs, const std::function<void()>& action) {
    try {
        action();
        return true;
    } catch (const DbError& e) {
        dialogs.showError(e.text(), QStringLiteral("Chyba databáze"));
    } catch (const std::exception& e) {
        dialogs.showError(QString::fromUtf8(e.what()), QStringLiteral("Chyba"));
    }
    return false;
}
