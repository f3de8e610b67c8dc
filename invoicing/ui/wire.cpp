#include "invoicing/ui/wire.h"

#include "core/OrderListHost.h"
#include "core/Session.h"
#include "core/ui/MenuActions.h"
#include "core/ui/OnFirstUse.h"
#include "core/ui/TFhledat.h"
#include "invoicing/CorrectiveDocument.h"
#include "invoicing/InvoiceCommands.h"
#include "invoicing/InvoiceGeneration.h"
#include "invoicing/InvoicePrinting.h"
#include "invoicing/ReceivedInvoiceCommand.h"
#include "invoicing/ReceivedInvoiceEditor.h"
#include "invoicing/ReceivedInvoiceStore.h"
#include "invoicing/ui/TFgfaktury.h"
#include "invoicing/ui/TFprifak.h"
#include "invoicing/ui/TFtiskoprdd.h"
#include "invoicing/ui/TFucty.h"

#include "orders/OrderEditor.h"

#include <QMainWindow>

namespace {

// The invoice window and its commands, living for the whole run.
class InvoicingWiring : public QObject {
public:
    InvoicingWiring(QMainWindow& main, Session& session, OrderListHost& list, Picker& picker)
        : QObject(&main), generation(session, picker),
          gfaktury(onFirstUse<TFgfaktury>([&session, &main] { return new TFgfaktury(session, &main); })),
          commands(session, list, generation, [this](InvoiceGeneration& g) { gfaktury->run(g); }) {}

    InvoiceGeneration generation;
    OnFirstUse<TFgfaktury> gfaktury; // made on the first run of a command
    InvoiceCommands commands;
};

// "Přijatá faktura": the working row's store, the editor, its window and the command, living for
// the whole run.
class ReceivedInvoiceWiring : public QObject {
public:
    ReceivedInvoiceWiring(QMainWindow& main, Session& session, Picker& picker)
        : QObject(&main), store(session.db, session.cisloPC), editor(session, store, picker),
          prifak(new TFprifak(session, editor, &main)), command(session, store) {}

    ReceivedInvoiceStore store;
    ReceivedInvoiceEditor editor;
    TFprifak* prifak;
    ReceivedInvoiceCommand command;
};

// "Tisk opravný DD": the document with its case reference and its window, living for the whole
// run (the reference is kept for the next showing).
class CorrectiveDocumentWiring : public QObject {
public:
    CorrectiveDocumentWiring(QMainWindow& main, Session& session)
        : QObject(&main), document(session), tiskoprdd(new TFtiskoprdd(session, document, &main)) {}

    CorrectiveDocument document;
    TFtiskoprdd* tiskoprdd;
};

} // namespace

InvoicingLinks wireInvoicing(QMainWindow& main, Session& session, OrderListHost& list) {
    // The windows are made on the first run of their command.
    auto* hledat = new PickerOnFirstUse(session, &main);
    auto* invoicing = new InvoicingWiring(main, session, list, *hledat);
    wireAction(main, QStringLiteral("GeneraceFaktury"), session.dialogs,
               [invoicing] { invoicing->commands.generaceFaktury(); });
    wireAction(main, QStringLiteral("OpravaFaktury"), session.dialogs,
               [invoicing] { invoicing->commands.opravaFaktury(); });
    const auto received = onFirstUse<ReceivedInvoiceWiring>(
        [&, hledat] { return new ReceivedInvoiceWiring(main, session, *hledat); });
    wireAction(main, QStringLiteral("PrijataFaktura"), session.dialogs, [&list, received] {
        const QString cisloc = list.currentCisloc();
        if (cisloc.isEmpty())
            return;
        if (!received->command.prepare(cisloc))
            return;
        received->prifak->run();
        received->command.finish();
        list.reloadAndMoveTo(cisloc);
    });
    wireAction(main, QStringLiteral("KurzMeny"), session.dialogs, [&session, &main] {
        BankAccountsStore store(session.db);
        BankAccountsEditor editor(session, store);
        TFucty window(session, editor, &main);
        window.exec();
    });
    wireAction(main, QStringLiteral("TiskFaktury"), session.dialogs, [&session, &list] {
        InvoicePrinting printing(session);
        const QString cfakt = printing.invoiceOf(list.currentCisloc());
        printing.print(cfakt);
        printing.writeIsdoc(cfakt);
    });
    const auto corrective =
        onFirstUse<CorrectiveDocumentWiring>([&] { return new CorrectiveDocumentWiring(main, session); });
    wireAction(main, QStringLiteral("TiskOpravnyDD"), session.dialogs, [&session, &list, corrective] {
        corrective->tiskoprdd->run(InvoicePrinting(session).invoiceOf(list.currentCisloc()));
    });
    return {[invoicing](OrderEditor& editor) {
                // The invoice is made from the order as it is being edited.
                editor.postHeader();
                return invoicing->commands.fromOrder();
            },
            [invoicing] { invoicing->commands.opravaFaktury(); }};
}
