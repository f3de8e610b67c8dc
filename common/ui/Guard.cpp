#include "common/ui/Guard.h"

#include "common/Db.h"
#include "common/Dialogs.h"
#include "common/Refusal.h"

#include <QGuiApplication>

namespace {
// The action stopped half-way: a wait cursor it set must not outlive it.
void resetBusyCursor() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
}
} // namespace

bool guarded(Dialogs& dialogs, const std::function<void()>& action) {
    try {
        action();
        return true;
    } catch (const DbError& e) {
        resetBusyCursor();
        dialogs.showError(e.text(), QStringLiteral("Chyba databáze"));
    } catch (const Refusal& e) {
        resetBusyCursor();
        dialogs.showError(e.text(), e.caption());
    } catch (const std::exception& e) {
        resetBusyCursor();
        dialogs.showError(QString::fromUtf8(e.what()), QStringLiteral("Chyba"));
    }
    return false;
}

bool mayDiscard(Dialogs& dialogs, bool unsavedChanges, const QString& caption) {
    return !unsavedChanges || dialogs.askYesNo(QStringLiteral("Zahodit rozepsané změny?"), caption) == mrYes;
}
