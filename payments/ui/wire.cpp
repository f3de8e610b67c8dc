#include "payments/ui/wire.h"

#include "core/Session.h"
#include "core/ui/MenuActions.h"
#include "core/ui/OnFirstUse.h"
#include "core/ui/TFhledat.h"
#include "payments/PaymentOrderEditor.h"
#include "payments/PaymentOrderStore.h"
#include "payments/ui/TFaboKPC.h"
#include "payments/ui/TFprikaz.h"
#include "payments/ui/TFupominky.h"

#include <QMainWindow>

namespace {

// What lives for the whole run: the payment orders' store, the editor, its window and the
// window of the bank files.
class PaymentOrderWiring : public QObject {
public:
    PaymentOrderWiring(QMainWindow& main, Session& session, bool designMode)
        : QObject(&main), store(session.db, session.cisloPC), hledat(new TFhledat(session, &main)),
          abo(new TFaboKPC(session, &main)), editor(session, store),
          prikaz(new TFprikaz(session, editor, *hledat, designMode, &main)) {
        editor.setBankFiles([this](const BatchFileRequest& request) { abo->run(request); });
    }
    // The window goes before the editor whose list it shows.
    ~PaymentOrderWiring() override { delete prikaz; }

    PaymentOrderStore store;
    TFhledat* hledat;
    TFaboKPC* abo;
    PaymentOrderEditor editor;
    TFprikaz* prikaz;
};

} // namespace

void wirePayments(QMainWindow& main, Session& session, OrderListHost&, bool designMode) {
    // The windows are made on the first run of the command.
    const auto w = onFirstUse<PaymentOrderWiring>(
        [&main, &session, designMode] { return new PaymentOrderWiring(main, session, designMode); });
    wireAction(main, QStringLiteral("PrikazKUhrade"), session.dialogs, [w] { w->prikaz->exec(); });
    wireAction(main, QStringLiteral("Upominky"), session.dialogs, [&main, &session] {
        TFhledat hledat(session, &main);
        TFupominky w(session, hledat, {}, &main);
        w.exec();
    });
}
