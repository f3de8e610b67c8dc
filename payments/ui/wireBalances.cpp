#include "payments/ui/wireBalances.h"

#include "core/OrderList.h"
#include "core/OrderListHost.h"
#include "core/Session.h"
#include "core/ui/MenuActions.h"
#include "core/ui/OnFirstUse.h"
#include "core/ui/TFhledat.h"
#include "payments/ui/TFsaldo.h"
#include "payments/ui/TFuhrada.h"
#include "payments/ui/TFzbanky.h"

#include <QMainWindow>

void wireBalances(QMainWindow& main, Session& session, OrderListHost& list) {
    const auto hledat = onFirstUse<TFhledat>([&] { return new TFhledat(session, &main); });
    wireAction(main, QStringLiteral("SaldoVF"), session.dialogs, [&main, &session, hledat] {
        TFsaldo w(session, *hledat, {}, &main);
        w.exec();
    });
    wireAction(main, QStringLiteral("SaldoPF"), session.dialogs, [&main, &session, hledat] {
        TFsaldoP w(session, *hledat, {}, &main);
        w.exec();
    });
    wireAction(main, QStringLiteral("UhradaZBanky"), session.dialogs, [&main, &session] {
        TFzbanky w(session, &main);
        w.exec();
    });
    // The order list is reloaded once, when the window has closed (not after every payment).
    wireAction(main, QStringLiteral("ZapisUhrady"), session.dialogs, [&main, &session, &list] {
        const QString cisloc = list.currentCisloc();
        {
            TFuhrada w(session, &main);
            // The current order's invoice, paid or not; nothing for an order without one.
            const QString cislofakt = list.currentValue(QStringLiteral("CISLOFAKT")).toString().trimmed();
            w.setVs(OrderList::isInvoiced(cislofakt) ? cislofakt : QString());
            w.exec();
        }
        list.reloadAndMoveTo(cisloc);
    });
}
