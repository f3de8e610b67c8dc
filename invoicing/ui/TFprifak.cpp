#include "invoicing/ui/TFprifak.h"

#include "common/CzechFormat.h"
#include "common/ui/AccessibleNames.h"
#include "common/ui/ColumnLimits.h"
#include "common/ui/DesignerControls.h"
#include "common/ui/Guard.h"
#include "core/Session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>

#include <utility>

namespace {

// Showing a value sets only what differs, so that a field being typed in keeps its cursor.
void put(QLineEdit* e, const QString& text) {
    if (e->text() != text)
        e->setText(text);
}
void put(QDateEdit* e, const QDate& date) {
    if (e->date() != date)
        e->setDate(date);
}

} // namespace

TFprifak::TFprifak(Session& session, ReceivedInvoiceEditor& editor, QWidget* parent)
    : QDialog(parent), session_(session), editor_(editor) {
    setObjectName(QStringLiteral("Fprifak"));
    setWindowTitle(QStringLiteral("Přijatá faktura"));
    setModal(true);
    build();
    connectEvents();
}

void TFprifak::build() {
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
    // The typed fields take what their columns of pri_fakt hold.
    limitToColumns(session_.db, QStringLiteral("pri_fakt"),
                   {{DBEdit3, QStringLiteral("D_ADRESA")},
                    {DBEdit15, QStringLiteral("CFAKT")},
                    {DBEdit10, QStringLiteral("UCET")},
                    {DBEdit12, QStringLiteral("IBAN")},
                    {DBEdit16, QStringLiteral("BIC")}});
}

void TFprifak::connectEvents() {
    // std::invoke rather than (editor_.*method)(): GCC 12's sanitizer checks that form's object
    // as if it were this window when written in a lambda within a lambda.
    const auto on = [this](void (ReceivedInvoiceEditor::*method)()) {
        return [this, method] { act([this, method] { std::invoke(method, editor_); }); };
    };
    connect(Button16, &QPushButton::clicked, this, on(&ReceivedInvoiceEditor::pickCarrier));
    connect(DBEdit3, &QLineEdit::textEdited, this, on(&ReceivedInvoiceEditor::typeCarrierName));
    connect(DBEdit11, &QLineEdit::editingFinished, this, on(&ReceivedInvoiceEditor::leaveBase));
    connect(DBEdit17, &QLineEdit::editingFinished, this, on(&ReceivedInvoiceEditor::leaveTotal));
    connect(ComboBox1, &QComboBox::activated, this, on(&ReceivedInvoiceEditor::chooseVat));
    // Another account: is that one published?
    connect(DBEdit10, &QLineEdit::editingFinished, this, on(&ReceivedInvoiceEditor::leaveAccount));
    connect(DBEdit12, &QLineEdit::editingFinished, this, on(&ReceivedInvoiceEditor::leaveAccount));
    connect(DBDateEdit2, &QDateEdit::dateChanged, this, on(&ReceivedInvoiceEditor::changeReceived));
    connect(RxSpinEdit1, &QSpinBox::valueChanged, this, on(&ReceivedInvoiceEditor::changeReceived));
    connect(Button1, &QPushButton::clicked, this, on(&ReceivedInvoiceEditor::makeIban));
    // The confirmation ticked or not: "zapsat fakturu" follows it.
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { act([] {}); });
    connect(Button3, &QPushButton::clicked, this, [this] {
        act([this] {
            if (editor_.write())
                accept();
        });
    });
    connect(Button4, &QPushButton::clicked, this, [this] { done(Rejected); });
}

bool TFprifak::run() {
    FormShow();
    exec();
    return editor_.written;
}

void TFprifak::FormShow() {
    editor_.begin();
    fromEditor();
}

void TFprifak::done(int result) {
    // The field the window leaves as it closes is not left by the user: no action, no box.
    const bool wasSyncing = syncing_;
    syncing_ = true;
    QDialog::done(result);
    syncing_ = wasSyncing;
}

void TFprifak::reject() {
    // The field being typed in is left first, as Tab leaves it: its action (the other amount
    // recomputed) runs now and is not lost to the question taking the focus. After No the cursor
    // is back in it.
    const QPointer<QWidget> field = focusWidget();
    if (field && !syncing_)
        field->clearFocus();
    toEditor();
    const bool wasSyncing = std::exchange(syncing_, true);
    const bool close = mayDiscard(session_.dialogs, editor_.hasUnsavedChanges(), windowTitle());
    syncing_ = wasSyncing;
    if (close)
        QDialog::reject();
    else if (field)
        field->setFocus();
}

void TFprifak::act(const std::function<void()>& action) {
    // Filling the controls is no typing, and an event while an action runs (a field left for
    // its message box) is none of the user's.
    if (syncing_)
        return;
    syncing_ = true;
    toEditor();
    guarded(session_.dialogs, action);
    fromEditor();
    syncing_ = false;
}

void TFprifak::toEditor() {
    ReceivedInvoice& r = editor_.row;
    r.dAdresa = DBEdit3->text();
    r.cfakt = DBEdit15->text();
    r.datum = DBDateEdit2->date();
    r.splatnost = DBDateEdit3->date();
    r.kurz = DBEdit13->text();
    r.ucet = DBEdit10->text();
    r.iban = DBEdit12->text();
    r.bic = DBEdit16->text();
    editor_.days = RxSpinEdit1->value();
    editor_.base = DBEdit11->text();
    editor_.total = DBEdit17->text();
    editor_.vat21 = ComboBox1->currentIndex() == 1;
    editor_.confirmed = CheckBox1->isChecked();
}

void TFprifak::fromEditor() {
    const bool wasSyncing = syncing_;
    syncing_ = true;
    const ReceivedInvoice& r = editor_.row;
    put(DBEdit1, r.dRaal);
    put(DBEdit2, QString::number(r.dId));
    put(DBEdit3, r.dAdresa);
    put(DBEdit15, r.cfakt);
    put(DBEdit9, r.cfaktvf);
    put(DBDateEdit2, r.datum);
    if (RxSpinEdit1->value() != editor_.days)
        RxSpinEdit1->setValue(editor_.days);
    put(DBDateEdit3, r.splatnost);
    put(DBEdit4, r.pc.toCzech(2));
    put(DBEdit5, r.menap);
    put(DBEdit6, CzechFormat::rate(r.kurzp));
    put(DBEdit7, r.pcczk.toCzech(2));
    put(DBEdit11, editor_.base);
    put(DBEdit8, r.mena);
    put(DBEdit13, r.kurz);
    ComboBox1->setCurrentIndex(editor_.vat21 ? 1 : 0);
    put(DBEdit17, editor_.total);
    put(DBEdit10, r.ucet);
    put(DBEdit12, r.iban);
    put(DBEdit16, r.bic);
    LabelDph->setText(editor_.vat.text);
    LabelDph->setStyleSheet(editor_.vat.warn ? QStringLiteral("color: red") : QString());
    CheckBox1->setText(editor_.confirmationCaption());
    CheckBox1->setChecked(editor_.confirmed);
    Button3->setEnabled(editor_.writeEnabled());
    if (!editor_.focus.isEmpty()) {
        if (auto* w = findChild<QWidget*>(editor_.focus))
            w->setFocus();
        editor_.focus.clear();
    }
    syncing_ = wasSyncing;
}
