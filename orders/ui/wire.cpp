#include "orders/ui/wire.h"

#include "core/Session.h"
#include "core/ui/MenuActions.h"
#include "core/ui/OnFirstUse.h"
#include "core/ui/TFhledat.h"
#include "orders/OrderCommands.h"
#include "orders/OrderEditor.h"
#include "orders/OrderStore.h"
#include "orders/ui/PayerBookLink.h"
#include "orders/ui/TFvstup.h"

#include <QMainWindow>

namespace {

// What lives for the whole run: the working tables' store, the editor, its window, the commands.
class OrdersWiring : public QObject {
public:
    OrdersWiring(QMainWindow& main, Session& session, OrderListHost& list, InvoiceFromOrder invoiceFromOrder)
        : QObject(&main), store(session.db, session.cisloPC), hledat(new TFhledat(session, &main)),
          editor(session, store, *hledat), vstup(new TFvstup(session, editor, &main)),
          commands(session, list, editor, [this](OrderEditor&) { vstup->run(); }) {
        // "nový" / "opravit" of the payer open the payer address book over the editor and take
        // the payer it saved; "Vytvořit fakturu" goes to the invoice window (disabled without one).
        editor.setPayerBook(payerBookOver(vstup, session));
        editor.setInvoiceFromOrder(std::move(invoiceFromOrder));
    }

    OrderStore store;
    TFhledat* hledat;
    OrderEditor editor;
    TFvstup* vstup;
    OrderCommands commands;
};

} // namespace

void wireOrders(QMainWindow& main, Session& session, OrderListHost& list, InvoiceFromOrder invoiceFromOrder,
                std::function<void()> opravaFaktury) {
    // The editor and its window are made on the first run of one of the commands.
    const auto w = onFirstUse<OrdersWiring>([&main, &session, &list, invoiceFromOrder] {
        return new OrdersWiring(main, session, list, invoiceFromOrder);
    });
    wireAction(main, QStringLiteral("NovyDoklad"), session.dialogs, [w] { w->commands.novyDoklad(); });
    wireAction(main, QStringLiteral("KopieDokladu"), session.dialogs, [w] { w->commands.kopieDokladu(); });
    wireAction(main, QStringLiteral("OpravaDokladu"), session.dialogs, [w] { w->commands.opravaDokladu(); });
    wireAction(main, QStringLiteral("OpravaNCPC"), session.dialogs,
               [w, opravaFaktury = std::move(opravaFaktury)] {
                   // The written prices go on into the invoice correction.
                   if (w->commands.opravaNCPC() && opravaFaktury)
                       opravaFaktury();
               });
}
