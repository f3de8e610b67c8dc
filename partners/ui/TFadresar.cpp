#include "partners/ui/TFadresar.h"

#include "core/PickList.h"
#include "core/Session.h"
#include "core/ui/TFhledat.h"
#include "partners/AresFill.h"

#include <QIntValidator>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {
QList<AddressBookWindow::Column> payerColumns() {
    return {{QStringLiteral("ADRESA"), QStringLiteral("Adresa celá"), 350},
            {QStringLiteral("ICO"), QStringLiteral("IČO"), 80},
            {QStringLiteral("DIC"), QStringLiteral("DIČ"), 0},
            {QStringLiteral("ADR1"), QStringLiteral("ADR1"), 150},
            {QStringLiteral("ADR2"), QStringLiteral("ADR2"), 150},
            {QStringLiteral("ADR3"), QStringLiteral("ADR3"), 150},
            {QStringLiteral("ADRPSC"), QStringLiteral("PSČ"), 50},
            {QStringLiteral("ADR5"), QStringLiteral("ADR5"), 150},
            {QStringLiteral("EMAIL"), QStringLiteral("EMAIL"), 100},
            {QStringLiteral("TELEFON"), QStringLiteral("TELEFON"), 100}};
}
} // namespace

std::optional<int> showPayerBook(QWidget* parent, Session& session, PayerRequest request, int payerId) {
    TFhledat hledat(session, parent);
    TFadresar w(session, hledat, request, payerId, parent);
    w.exec();
    return w.answer();
}

TFadresar::TFadresar(Session& session, Picker& picker, PayerRequest request, int payerId, QWidget* parent)
    : AddressBookWindow(session, picker, payers_, QStringLiteral("Číselník plátců"),
                        QStringLiteral("Fadresar"), payerColumns(), parent),
      payers_(session, request, payerId) {
    Button7 = addButton(QStringLiteral("Button7"), QStringLiteral("Ares"), &TFadresar::AresClick);
    addField(QStringLiteral("ICO"), QStringLiteral("IČO"), Button7);
    addField(QStringLiteral("DIC"), QStringLiteral("DIČ"));
    addField(QStringLiteral("ADR1"), QStringLiteral("ADR1"));
    addField(QStringLiteral("ADR2"), QStringLiteral("ADR2"));
    addField(QStringLiteral("ADR3"), QStringLiteral("ADR3"));
    addField(QStringLiteral("ADRPSC"), QStringLiteral("PSČ"));
    addField(QStringLiteral("ADR5"), QStringLiteral("ADR5"));
    addField(QStringLiteral("DNI"), QStringLiteral("Splatnost"))
        ->setValidator(new QIntValidator(0, 9999, this));
    Button8 = addButton(QStringLiteral("Button8"), QStringLiteral("dlouhá adresa na OBJ"),
                        &TFadresar::DlouhaAdresaClick);
    addPanelRow(Button8);
    ADRESA = new QPlainTextEdit(Panel2);
    ADRESA->setFixedHeight(60);
    addEditor(QStringLiteral("ADRESA"), QStringLiteral("Adresa celá"), ADRESA);
    Button6 = addButton(QStringLiteral("Button6"), QStringLiteral(">"), &AddressBookWindow::Button6Click);
    Button6->setToolTip(QStringLiteral("přepsat e-mail do všech objednávek"));
    Button6->setAccessibleName(QStringLiteral("přepsat e-mail do všech objednávek"));
    addField(QStringLiteral("EMAIL"), QStringLiteral("email"), Button6);
    addField(QStringLiteral("EMAIL2"), QStringLiteral("email 2"));
    addField(QStringLiteral("EMAIL3"), QStringLiteral("email 3"));
    addField(QStringLiteral("EMAIL4"), QStringLiteral("email 4"));
    addField(QStringLiteral("TELEFON"), QStringLiteral("telefon"));
    finishPanel(); // the fields take what their columns hold
}

void TFadresar::showEvent(QShowEvent* e) {
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
    AddressBookWindow::showEvent(e);
}

void TFadresar::FormShow() {
    const int row = payers_.start();
    showRows(row);
    if (payers_.editing())
        openPanel();
}

void TFadresar::afterSave(int) {
    if (payers_.closeAfterSave())
        accept();
}

void TFadresar::DlouhaAdresaClick() {
    ADRESA->setPlainText(PayerAddressBook::longAddress(lineEdit(QStringLiteral("ADR1"))->text(),
                                                       lineEdit(QStringLiteral("ADR2"))->text()));
}

void TFadresar::AresClick() {
    const AddressRow fields = AresFill::lookUp(session_, lineEdit(QStringLiteral("ICO"))->text());
    AddressRow row = panelValues();
    AresFill::apply(row, fields);
    setPanelValues(row);
}

void TFadresar::DBGrid1TitleClick(int) {
    const QString id = picker_.pick({5, QStringLiteral("    vyhledat partnera"), {}, {}});
    if (!id.isEmpty())
        moveToId(id.toInt());
}
