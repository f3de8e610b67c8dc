#include "invoicing/ui/TFprifak.h"

#include "common/CzechFormat.h"
#include "common/Refusal.h"
#include "common/ui/AccessibleNames.h"
#include "common/ui/ColumnLimits.h"
#include "common/ui/DesignerControls.h"
#include "common/ui/Guard.h"
#include "core/PickList.h"
#include "core/Session.h"
#include "invoicing/BankAccount.h"
#include "invoicing/ReceivedInvoiceStore.h"
#include "partners/VatRegisterStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

using namespace ReceivedInvoiceRules;

TFprifak::TFprifak(Session& session, Picker& picker, QWidget* parent)
    : QDialog(parent), session_(session), picker_(picker) {
    setObjectName(QStringLiteral("Fprifak"));
    setWindowTitle(QStringLiteral("Přijatá faktura"));
    setModal(true);
    auto* grid = new QGridLayout(this);
    int row = 0;
    const auto edit = [this](const char* name, bool readOnly = false) {
        return designerEdit(this, name, readOnly);
    };
    const auto dateEdit = [this](const char* name) { return designerDateEdit(this, name); };
    const auto button = [this](const char* name, const QString& text) {
        return designerButton(this, name, text);
    };
    // One line of the form: a label and its controls; the first control is named by the label,
    // or every control by `names`.
    const auto line = [&](const QString& text, const QList<QWidget*>& controls,
                          const QStringList& names = {}) {
        auto* l = new QLabel(text, this);
        grid->addWidget(l, row, 0);
        auto* box = new QHBoxLayout;
        for (qsizetype i = 0; i < controls.size(); ++i) {
            box->addWidget(controls[i]);
            if (i < names.size())
                controls[i]->setAccessibleName(names[i]);
        }
        if (names.isEmpty())
            nameByLabel(l, controls.first());
        grid->addLayout(box, row++, 1);
    };

    DBEdit1 = edit("DBEdit1", true);
    Button16 = button("Button16", QStringLiteral("?"));
    DBEdit2 = edit("DBEdit2", true);
    line(QStringLiteral("RAAL"), {DBEdit1, Button16, DBEdit2},
         {QStringLiteral("RAAL"), QStringLiteral("vyhledat dopravce"), QStringLiteral("číslo dopravce")});
    DBEdit3 = edit("DBEdit3");
    line(QStringLiteral("dopravce"), {DBEdit3});
    DBEdit15 = edit("DBEdit15");
    line(QStringLiteral("VS"), {DBEdit15});
    DBEdit9 = edit("DBEdit9", true);
    line(QStringLiteral("fa vydaná"), {DBEdit9});
    DBDateEdit2 = dateEdit("DBDateEdit2");
    RxSpinEdit1 = designerDaysSpin(this, "RxSpinEdit1");
    DBDateEdit3 = dateEdit("DBDateEdit3");
    line(QStringLiteral("přijato"), {DBDateEdit2, RxSpinEdit1, DBDateEdit3},
         {QStringLiteral("přijato"), QStringLiteral("dní"), QStringLiteral("splatnost")});
    DBEdit4 = edit("DBEdit4", true);
    DBEdit5 = edit("DBEdit5", true);
    DBEdit6 = edit("DBEdit6", true);
    DBEdit7 = edit("DBEdit7", true);
    line(QStringLiteral("pc"), {DBEdit4, DBEdit5, DBEdit6, DBEdit7},
         {QStringLiteral("pc"), QStringLiteral("měna pc"), QStringLiteral("kurz pc"),
          QStringLiteral("pc v CZK")});
    DBEdit11 = edit("DBEdit11");
    DBEdit8 = edit("DBEdit8", true);
    DBEdit13 = edit("DBEdit13");
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({QStringLiteral("dph 0"), QStringLiteral("dph 21")});
    line(QStringLiteral("základ"), {DBEdit11, DBEdit8, DBEdit13, ComboBox1},
         {QStringLiteral("základ"), QStringLiteral("měna"), QStringLiteral("kurz"), QStringLiteral("dph")});
    DBEdit17 = edit("DBEdit17");
    line(QStringLiteral("celkem"), {DBEdit17});
    DBEdit10 = edit("DBEdit10");
    Button1 = button("Button1", QStringLiteral("IBAN"));
    line(QStringLiteral("účet"), {DBEdit10, Button1}, {QStringLiteral("účet"), QStringLiteral("IBAN")});
    DBEdit12 = edit("DBEdit12");
    DBEdit16 = edit("DBEdit16");
    line(QStringLiteral("IBAN"), {DBEdit12, DBEdit16}, {QStringLiteral("IBAN účtu"), QStringLiteral("BIC")});
    LabelDph = new QLabel(this);
    LabelDph->setObjectName(QStringLiteral("LabelDph"));
    LabelDph->setAccessibleName(QStringLiteral("registr DPH"));
    LabelDph->setWordWrap(true);
    grid->addWidget(LabelDph, row++, 0, 1, 2);
    CheckBox1 = new QCheckBox(QStringLiteral("účet zkontrolován"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    grid->addWidget(CheckBox1, row++, 0, 1, 2);
    Button3 = button("Button3", QStringLiteral("zapsat fakturu"));
    Button4 = button("Button4", QStringLiteral("zpět"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button3);
    buttons->addWidget(Button4);
    grid->addLayout(buttons, row++, 0, 1, 2);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    const auto run = [this](void (TFprifak::*handler)()) {
        return [this, handler] { guarded(session_.dialogs, [this, handler] { (this->*handler)(); }); };
    };
    connect(Button16, &QPushButton::clicked, this, run(&TFprifak::Button16Click));
    connect(DBEdit3, &QLineEdit::textEdited, this, run(&TFprifak::DBEdit3Edited));
    connect(DBEdit11, &QLineEdit::editingFinished, this, run(&TFprifak::DBEdit11Exit));
    connect(DBEdit17, &QLineEdit::editingFinished, this, run(&TFprifak::DBEdit17Exit));
    // The typed fields take what their columns of pri_fakt hold.
    limitToColumns(session_.db, QStringLiteral("pri_fakt"),
                   {{DBEdit3, QStringLiteral("D_ADRESA")},
                    {DBEdit15, QStringLiteral("CFAKT")},
                    {DBEdit10, QStringLiteral("UCET")},
                    {DBEdit12, QStringLiteral("IBAN")},
                    {DBEdit16, QStringLiteral("BIC")}});
    connect(ComboBox1, &QComboBox::activated, this, run(&TFprifak::ComboBox1Change));
    // Another account: is that one published?
    connect(DBEdit10, &QLineEdit::editingFinished, this,
            [this] { guarded(session_.dialogs, [this] { showVat(false); }); });
    connect(DBEdit12, &QLineEdit::editingFinished, this,
            [this] { guarded(session_.dialogs, [this] { showVat(false); }); });
    connect(DBDateEdit2, &QDateEdit::dateChanged, this, run(&TFprifak::dueDateChange));
    connect(RxSpinEdit1, &QSpinBox::valueChanged, this, run(&TFprifak::dueDateChange));
    connect(Button1, &QPushButton::clicked, this, run(&TFprifak::Button1Click));
    connect(Button3, &QPushButton::clicked, this, run(&TFprifak::Button3Click));
    connect(Button4, &QPushButton::clicked, this, &QDialog::reject);
    connect(CheckBox1, &QCheckBox::toggled, Button3, &QPushButton::setEnabled);
}

bool TFprifak::edit(ReceivedInvoiceStore& store) {
    FormShow(store);
    exec();
    store_ = nullptr;
    return written_;
}

void TFprifak::FormShow(ReceivedInvoiceStore& store) {
    store_ = &store;
    written_ = false;
    row_ = store.load();
    ComboBox1->setCurrentIndex(1);
    showRow();
    CheckBox1->setChecked(false);
    Button3->setEnabled(false);
    DBEdit15->setFocus();
}

void TFprifak::showRow() {
    // Filling the controls is no typing: the signals of the user's changes stay quiet.
    const QSignalBlocker b1(DBDateEdit2), b2(RxSpinEdit1);
    DBEdit1->setText(row_.dRaal);
    DBEdit2->setText(QString::number(row_.dId));
    DBEdit3->setText(row_.dAdresa);
    DBEdit15->setText(row_.cfakt);
    DBEdit9->setText(row_.cfaktvf);
    DBDateEdit2->setDate(row_.datum);
    DBDateEdit3->setDate(row_.splatnost);
    DBEdit4->setText(row_.pc.toCzech(2));
    DBEdit5->setText(row_.menap);
    DBEdit6->setText(CzechFormat::rate(row_.kurzp));
    DBEdit7->setText(row_.pcczk.toCzech(2));
    DBEdit8->setText(row_.mena);
    DBEdit13->setText(CzechFormat::rate(row_.kurz));
    DBEdit10->setText(row_.ucet);
    DBEdit12->setText(row_.iban);
    DBEdit16->setText(row_.bic);
    CheckBox1->setText(confirmationCaption(row_));
    showAmounts();
    showVat(true);
}

void TFprifak::showVat(bool ask) {
    VatRegisterCheck check(session_.db, session_.clock,
                           VatServiceSettings::fromIni(session_.programFolder, QStringLiteral("RegistrDPH")));
    if (ask) {
        const QString dic = normalizedCzechDic(VatRegisterStore(session_.db).carrierDic(row_.dId));
        vat_ = dic.isEmpty() ? VatVerdict{} : check.check(dic);
    }
    const Money rate = Money::parse(row_.kurz).value_or(Money::fromWhole(1));
    const Money czk = Money::fromUnits(row_.ncsd.units() * rate.units() / Money::kScale);
    const VatRegisterCheck::Notice n = check.notice(vat_, DBEdit10->text(), DBEdit12->text(), czk);
    LabelDph->setText(n.text);
    LabelDph->setStyleSheet(n.warn ? QStringLiteral("color: red") : QString());
}

void TFprifak::showAmounts() {
    DBEdit11->setText(row_.nc.toCzech(2));
    DBEdit17->setText(row_.ncsd.toCzech(2));
    if (LabelDph && !vat_.dic.isEmpty())
        showVat(false);
}

bool TFprifak::vat21() const {
    return ComboBox1->currentIndex() == 1;
}

Money TFprifak::amountOf(QLineEdit* edit) const {
    const std::optional<Money> m = Money::parse(edit->text());
    if (!m)
        throw Refusal(QStringLiteral("Částka ") + edit->text() + QStringLiteral(" není číslo."));
    return m->roundedToPower(2);
}

void TFprifak::Button16Click() {
    takeEdits();
    const QString id = picker_.pick({0, QStringLiteral("    vyhledat dopravce"), {}, {}});
    std::optional<CarrierAccount> carrier;
    if (!id.isEmpty() && store_)
        carrier = store_->carrier(id.toInt());
    chooseCarrier(row_, carrier);
    showRow();
    if (!carrier)
        DBEdit1->setFocus();
}

void TFprifak::DBEdit3Edited() {
    typeCarrierName(row_, DBEdit3->text());
    vat_ = {};
    LabelDph->clear();
    DBEdit1->clear();
    DBEdit2->setText(QStringLiteral("0"));
    DBEdit10->clear();
    DBEdit12->clear();
    DBEdit16->clear();
    CheckBox1->setText(confirmationCaption(row_));
}

void TFprifak::DBEdit11Exit() {
    row_.nc = amountOf(DBEdit11);
    row_.ncsd = totalFromBase(row_.nc, vat21());
    showAmounts();
}

void TFprifak::ComboBox1Change() {
    DBEdit11Exit();
}

void TFprifak::DBEdit17Exit() {
    row_.ncsd = amountOf(DBEdit17);
    row_.nc = baseFromTotal(row_.ncsd, vat21());
    showAmounts();
}

void TFprifak::dueDateChange() {
    row_.datum = DBDateEdit2->date();
    row_.splatnost = dueDate(row_.datum, RxSpinEdit1->value());
    DBDateEdit3->setDate(row_.splatnost);
}

void TFprifak::Button1Click() {
    const Result<QString> iban = czechIban(DBEdit10->text());
    if (!iban) {
        DBEdit10->setFocus();
        throw Refusal(iban.error(), QStringLiteral("IBAN"));
    }
    DBEdit12->setText(*iban);
}

// What was typed since the last recomputation.
void TFprifak::takeEdits() {
    row_.dAdresa = DBEdit3->text();
    row_.cfakt = DBEdit15->text().trimmed();
    row_.datum = DBDateEdit2->date();
    row_.splatnost = DBDateEdit3->date();
    row_.kurz = DBEdit13->text().trimmed();
    row_.ucet = DBEdit10->text().trimmed();
    row_.iban = DBEdit12->text().trimmed();
    row_.bic = DBEdit16->text().trimmed();
}

void TFprifak::Button3Click() {
    takeEdits();
    if (const std::optional<Problem> p = checkForWrite(row_)) {
        session_.dialogs.showInfo(p->message, QStringLiteral("Pozor"));
        (p->field == Problem::Field::Vs     ? DBEdit15
         : p->field == Problem::Field::Rate ? DBEdit13
                                            : DBEdit10)
            ->setFocus();
        return;
    }
    if (!store_)
        return;
    Button3->setEnabled(false);
    struct Enable {
        QPushButton* b;
        ~Enable() { b->setEnabled(true); }
    } enable{Button3};
    store_->write(row_);
    QFile::remove(session_.programFolder + QStringLiteral("fa.pdf"));
    written_ = true;
    accept();
}
