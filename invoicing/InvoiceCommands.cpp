#include "invoicing/InvoiceCommands.h"

#include "common/Refusal.h"
#include "core/OrderListHost.h"
#include "core/Session.h"
#include "invoicing/InvoiceGeneration.h"
#include "orders/Claims.h"

namespace {

// The end of the menu commands, also when they stop by a refusal or an error: this
// workstation's claims released and the list rebuilt on the order that was current.
struct ReleaseAndReload {
    Session& session;
    OrderListHost& list;
    QString cisloc;
    ~ReleaseAndReload() {
        try {
            Claims(session.db, session.cisloPC).releaseOrders();
            list.reloadAndMoveTo(cisloc);
        } catch (...) {
            // The next rebuild of the list releases them; the first error is what the user sees.
        }
    }
};

} // namespace

InvoiceCommands::InvoiceCommands(Session& session, OrderListHost& list, InvoiceGeneration& generation,
                                 ShowWindow show)
    : session_(session), list_(list), generation_(generation), show_(std::move(show)) {}

void InvoiceCommands::generaceFaktury() {
    const QString cisloc = list_.currentCisloc();
    if (cisloc.isEmpty())
        return;
    ReleaseAndReload end{session_, list_, cisloc};
    generation_.beginForPayer(cisloc);
    show_(generation_);
    generation_.printInvoice();
}

void InvoiceCommands::opravaFaktury() {
    const QString cisloc = list_.currentCisloc();
    if (cisloc.isEmpty())
        return;
    const QString cfakt =
        session_.db.scalar(QStringLiteral("SELECT CISLOFAKT FROM obj WHERE CISLOC = ?"), {cisloc})
            .toString()
            .trimmed();
    // "N" marks an order not to be invoiced: there is no invoice to correct.
    if (cfakt.isEmpty() || cfakt == QLatin1String("N"))
        throw Refusal(QStringLiteral("Tento doklad není vyfakturován. "));
    ReleaseAndReload end{session_, list_, cisloc};
    generation_.beginCorrection(cfakt);
    show_(generation_);
    generation_.printInvoice();
}

bool InvoiceCommands::fromOrder() {
    generation_.beginForOrder();
    show_(generation_);
    generation_.printInvoice();
    return generation_.result < 0;
}
