#include "payments/ui/wire.h"

#include "core/Session.h"
#include "core/ui/MenuActions.h"
#include "core/ui/OnFirstUse.h"
#include "core/ui/TFhledat.h"
#include "payments/ui/TFaboKPC.h"
#include "payments/ui/TFprikaz.h"
#include "payments/ui/TFupominky.h"

#include <QMainWindow>

void wirePayments(QMainWindow& main, Session& session, OrderListHost&, bool designMode) {
    // The windows are made on the first run of the command.
    const auto prikaz = onFirstUse<TFprikaz>([&main, &session, designMode] {
        auto* hledat = new TFhledat(session, &main);
        auto* abo = new TFaboKPC(session, &main);
        return new TFprikaz(session, *hledat, *abo, designMode, &main);
    });
    wireAction(main, QStringLiteral("PrikazKUhrade"), session.dialogs, [prikaz] { prikaz->exec(); });
    wireAction(main, QStringLiteral("Upominky"), session.dialogs, [&main, &session] {
        TFhledat hledat(session, &main);
        TFupominky w(session, hledat, {}, &main);
        w.exec();
    });
}
