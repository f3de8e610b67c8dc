#include "invoicing/ui/wire.h"

#include "core/OrderListHost.h"
#include "core/Session.h"
#include "core/ui/MenuActions.h"
#include "core/ui/TFhledat.h"
#include "invoicing/InvoicePrinting.h"
#include "invoicing/ReceivedInvoiceCommand.h"
#include "invoicing/ui/TFprifak.h"
#include "invoicing/ui/TFtiskoprdd.h"
#include "invoicing/ui/TFucty.h"

#include <QMainWindow>

void wireInvoicing(QMainWindow& main, Session& session, OrderListHost& list) {
    auto* hledat = new TFhledat(session, &main);
    auto* prifak = new TFprifak(session, *hledat, &main);
    wireAction(main, QStringLiteral("PrijataFaktura"), session.dialogs, [&session, &list, prifak] {
        const QString cisloc = list.currentCisloc();
        if (cisloc.isEmpty())
            return;
        ReceivedInvoiceCommand command(session);
        if (!command.prepare(cisloc))
            return;
        prifak->edit(command.store());
        command.finish();
        list.reloadAndMoveTo(cisloc);
    });
    wireAction(main, QStringLiteral("KurzMeny"), session.dialogs, [&session, &main] {
        TFucty window(session, &main);
        window.exec();
    });
    wireAction(main, QStringLiteral("TiskFaktury"), session.dialogs, [&session, &list] {
        InvoicePrinting printing(session);
        const QString cfakt = printing.invoiceOf(list.currentCisloc());
        printing.print(cfakt);
        printing.writeIsdoc(cfakt);
    });
    auto* tiskoprdd = new TFtiskoprdd(session, &main);
    wireAction(main, QStringLiteral("TiskOpravnyDD"), session.dialogs, [&session, &list, tiskoprdd] {
        tiskoprdd->opcifa = InvoicePrinting(session).invoiceOf(list.currentCisloc());
        tiskoprdd->exec();
    });
}
