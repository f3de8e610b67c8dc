#include "orders/ui/wire.h"

#include "core/Session.h"
#include "core/ui/MenuActions.h"
#include "core/ui/OnFirstUse.h"
#include "core/ui/TFhledat.h"
#include "invoicing/ui/wire.h"
#include "orders/OrderCommands.h"
#include "orders/OrderEditor.h"
#include "orders/OrderStore.h"
#include "orders/ui/PayerBookLink.h"
#include "orders/ui/TFvstup.h"

#include <QAction>
#include <QMainWindow>

namespace {

// What lives for the whole run: the working tables' store, the editor, its window, the commands.
class OrdersWiring : public QObject {
public:
    OrdersWiring(QMainWindow& main, Session& session, OrderListHost& list)
        : QObject(&main), store(session.db, session.cisloPC), hledat(new TFhledat(session, &main)),
          editor(session, store, *hledat), vstup(new TFvstup(session, editor, &main)),
          commands(session, list, editor, [this](OrderEditor&) { vstup->run(); }) {
        // "nový" / "opravit" of the payer open the payer address book over the editor and take
        // the payer it saved; "Vytvořit fakturu" goes to the invoice window of wireInvoicing()
        // (disabled when that is not wired).
        editor.setPayerBook(payerBookOver(vstup, session));
        editor.setInvoiceFromOrder(invoiceFromOrder(main));
    }

    OrderStore store;
    TFhledat* hledat;
    OrderEditor editor;
    TFvstup* vstup;
    OrderCommands commands;
};

} // namespace

void wireOrders(QMainWindow& main, Session& session, OrderListHost& list) {
    // The editor and its window are made on the first run of one of the commands.
    const auto w = onFirstUse<OrdersWiring>([&] { return new OrdersWiring(main, session, list); });
    wireAction(main, QStringLiteral("NovyDoklad"), session.dialogs, [w] { w->commands.novyDoklad(); });
    wireAction(main, QStringLiteral("KopieDokladu"), session.dialogs, [w] { w->commands.kopieDokladu(); });
    wireAction(main, QStringLiteral("OpravaDokladu"), session.dialogs, [w] { w->commands.opravaDokladu(); });
    wireAction(main, QStringLiteral("OpravaNCPC"), session.dialogs, [w, &main] {
        // The written prices go on into the invoice correction, once that command is wired.
        if (w->commands.opravaNCPC())
            if (auto* a = main.findChild<QAction*>(QStringLiteral("OpravaFaktury"));
                a && a->property("wired").toBool())
                a->trigger();
    });
}
