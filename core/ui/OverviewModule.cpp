#include "core/ui/OverviewModule.h"

#include "common/Refusal.h"

#include <QCoreApplication>
#include <QLibrary>

QDialog* OverviewModule::make(Session& session, OverviewLinks& links, QWidget* parent) {
    using Make = decltype(&dorvaMakeOverview);
    // Loaded once and kept: the windows it makes run its code.
    static Make make = nullptr;
    if (!make) {
        QLibrary module(QCoreApplication::applicationDirPath() + QStringLiteral("/dorva_prehled"));
        make = reinterpret_cast<Make>(module.resolve("dorvaMakeOverview"));
        if (!make)
            throw Refusal(QStringLiteral("Přehled nelze otevřít: modul %1 se nepodařilo načíst (%2).")
                              .arg(module.fileName(), module.errorString()),
                          QStringLiteral("Přehled"));
    }
    return make(session, links, parent);
}
