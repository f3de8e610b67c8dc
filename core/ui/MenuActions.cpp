#include "core/ui/MenuActions.h"

#include "common/ui/Guard.h"

#include <QAction>
#include <QMainWindow>

QAction* wireAction(QMainWindow& main, const QString& objectName, Dialogs& dialogs,
                    std::function<void()> handler) {
    QAction* a = main.findChild<QAction*>(objectName);
    if (!a) {
        qWarning("the main menu has no command %s", qPrintable(objectName));
        return nullptr;
    }
    a->setEnabled(true);
    a->setProperty("wired", true);
    QObject::connect(a, &QAction::triggered, &main,
                     [&dialogs, handler = std::move(handler)] { guarded(dialogs, handler); });
    return a;
}
