#include "partners/ui/TFadresarDOPR.h"

#include "core/PickList.h"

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
            {QStringLiteral("BIC"), QStringLiteral("BIC"), 140}};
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
