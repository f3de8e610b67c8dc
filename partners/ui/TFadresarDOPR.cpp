#include "partners/ui/TFadresarDOPR.h"

#include "common/Dialogs.h"
#include "core/PickList.h"
#include "core/Session.h"

#include <QLineEdit>
#include <QPushButton>

namespace {
QList<AddressBookWindow::Column> carrierColumns() {
    return {{QStringLiteral("id"), QStringLiteral("id"), 40, true},
            {QStringLiteral("RAAL"), QStringLiteral("RAAL"), 40, true},
            {QStringLiteral("ADRESA"), QStringLiteral("ADRESA"), 500},
            {QStringLiteral("TELEFON"), QStringLiteral("TELEFON"), 120},
            {QStringLiteral("EMAIL"), QStringLiteral("EMAIL"), 250},
            {QStringLiteral("UCET"), QStringLiteral("UCET"), 200},
            {QStringLiteral("IBAN"), QStringLiteral("IBAN"), 200},
            {QStringLiteral("BIC"), QStringLiteral("BIC"), 140},
            {QStringLiteral("DIC"), QStringLiteral("DIČ"), 120}};
}
} // namespace

TFadresarDOPR::TFadresarDOPR(Session& session, Picker& picker, QWidget* parent)
    : AddressBookWindow(session, picker, carriers_, QStringLiteral("Číselník dopravců"),
                        QStringLiteral("FadresarDOPR"), carrierColumns(), parent),
      carriers_(session) {
    DBEdit1 = new QLineEdit(Panel2);
    DBEdit1->setReadOnly(true);
    DBEdit1->setMaximumWidth(80);
    RAAL = addField(QStringLiteral("RAAL"), QStringLiteral("RAAL"), DBEdit1);
    RAAL->setMaxLength(CarrierBook::kRaalLength); // shorter than its column: a RAAL code
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit1->setAccessibleName(QStringLiteral("id"));
    registerEditor(QStringLiteral("id"), DBEdit1);
    addField(QStringLiteral("ADRESA"), QStringLiteral("ADR1"));
    addField(QStringLiteral("TELEFON"), QStringLiteral("telefon"));
    Button6 = addButton(QStringLiteral("Button6"), QStringLiteral(">"), &AddressBookWindow::Button6Click);
    Button6->setToolTip(QStringLiteral("přepsat e-mail do všech objednávek"));
    Button6->setAccessibleName(QStringLiteral("přepsat e-mail do všech objednávek"));
    addField(QStringLiteral("EMAIL"), QStringLiteral("email"), Button6);
    addField(QStringLiteral("UCET"), QStringLiteral("účet"));
    addField(QStringLiteral("IBAN"), QStringLiteral("IBAN"));
    addField(QStringLiteral("BIC"), QStringLiteral("BIC"));
    addField(QStringLiteral("DIC"), QStringLiteral("DIČ"));
    finishPanel();
}

void TFadresarDOPR::showEvent(QShowEvent* e) {
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
    AddressBookWindow::showEvent(e);
}

void TFadresarDOPR::FormShow() {
    carriers_.load();
    showRows(0);
}

void TFadresarDOPR::DBGrid1TitleClick(int column) {
    const Column& c = columns().at(column);
    const QString id = picker_.pick({15, QStringLiteral("    vyhledat dopravce v ") + c.title, c.field, {}});
    if (!id.isEmpty())
        moveToId(id.toInt());
}

void TFadresarDOPR::afterSave(int id) {
    const auto& vies = carriers_.viesCheck();
    if (!vies)
        return;
    const QString caption = QStringLiteral("Ověření DIČ ve VIES");
    if (!vies->answer) {
        session_.dialogs.showInfo(QStringLiteral("Dopravce je zapsán, DIČ %1 ale nebylo ověřeno: %2")
                                      .arg(vies->dic, vies->answer.error()),
                                  caption);
        return;
    }
    if (!vies->answer->valid) {
        session_.dialogs.askWithButtons(
            caption, QStringLiteral("Dopravce je zapsán, DIČ %1 ale podle VIES není platné.").arg(vies->dic),
            MsgType::Warning, mbOK, {});
        return;
    }
    const QString offered = vies->offeredAddress();
    if (offered.isEmpty() || offered == vies->typedAddress.trimmed())
        return;
    // The register's name and address offered beside the typed ones.
    const QString text = QStringLiteral("DIČ %1 je podle VIES platné.\r\rVIES uvádí:\r%2\r\rZadáno:\r%3\r\r"
                                        "Převzít název a adresu z VIES?")
                             .arg(vies->dic, offered, vies->typedAddress);
    if (session_.dialogs.askYesNo(text, caption) != mrYes)
        return;
    carriers_.takeViesAddress(id);
    showRows(carriers_.rowOf(id));
}
