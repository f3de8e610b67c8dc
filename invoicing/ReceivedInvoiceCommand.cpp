#include "invoicing/ReceivedInvoiceCommand.h"

#include "core/Session.h"
#include "orders/Claims.h"

ReceivedInvoiceCommand::ReceivedInvoiceCommand(Session& session, ReceivedInvoiceStore& store)
    : session_(session), store_(store) {}

bool ReceivedInvoiceCommand::prepare(const QString& cisloc) {
    const std::optional<QString> mark = store_.orderInvoiceMark(cisloc);
    if (!mark || mark->isEmpty()) {
        session_.dialogs.showError(QStringLiteral("Tento doklad není vyfakturován. "),
                                   QStringLiteral("Chyba"));
        return false;
    }
    const QStringList recorded = store_.recorded(cisloc);
    if (recorded.size() == 1) {
        const int answer = session_.dialogs.askWithButtons(
            QStringLiteral("Přijatá faktura"),
            QStringLiteral("Objednávka má již přijatou fakturu?\rVS faktury ") + recorded.first(),
            MsgType::Warning, mbYes | mbNo, {QStringLiteral("Opravit"), QStringLiteral("zpět")});
        if (answer != mrYes)
            return false;
        store_.prepareCorrection(cisloc);
    } else {
        store_.prepareNew(cisloc);
    }
    return true;
}

void ReceivedInvoiceCommand::finish() {
    Claims(session_.db, session_.cisloPC).releaseReceivedInvoices();
}
