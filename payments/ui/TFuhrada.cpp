#include "payments/ui/TFuhrada.h"

#include "common/CzechFormat.h"
#include "common/Refusal.h"
#include "common/ui/AccessibleNames.h"
#include "common/ui/Guard.h"
#include "core/Session.h"

#include <QApplication>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStatusBar>

TFuhrada::TFuhrada(Session& session, QWidget* parent)
    : QDialog(parent), session_(session), entry_(session.db) {
    setObjectName(QStringLiteral("Fuhrada"));
    setWindowTitle(QStringLiteral("zápis úhrady vydané faktury"));
    setModal(true);
    auto* grid = new QGridLayout(this);
    int row = 0;
    const auto field = [&](QLabel*& label, const char* labelName, const QString& text, QLineEdit*& edit,
                           const char* name, bool editable) {
        label = new QLabel(text, this);
        label->setObjectName(QString::fromLatin1(labelName));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setReadOnly(!editable);
        if (!editable)
            edit->setFocusPolicy(Qt::NoFocus);
        nameByLabel(label, edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        ++row;
    };
    field(Label1, "Label1", QStringLiteral("VS"), Edit1, "Edit1", true);
    Edit1->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), Edit1));
    Edit1->setMaxLength(10);
    field(Label2, "Label2", QStringLiteral("odběratel"), Edit2, "Edit2", false);
    field(Label3, "Label3", QStringLiteral("číslo účtu"), Edit3, "Edit3", false);
    field(Label4, "Label4", QStringLiteral("částka faktury"), Edit4, "Edit4", false);
    Edit5 = new QLineEdit(this);
    Edit5->setObjectName(QStringLiteral("Edit5"));
    Edit5->setReadOnly(true);
    Edit5->setFocusPolicy(Qt::NoFocus);
    Edit5->setMaxLength(6);
    Edit5->setAccessibleName(QStringLiteral("měna"));
    grid->addWidget(Edit5, row - 1, 2);
    Label5 = new QLabel(QStringLiteral("kurz"), this);
    Label5->setObjectName(QStringLiteral("Label5"));
    Edit6 = new QLineEdit(this);
    Edit6->setObjectName(QStringLiteral("Edit6"));
    Edit6->setReadOnly(true);
    Edit6->setFocusPolicy(Qt::NoFocus);
    Edit6->setAccessibleName(QStringLiteral("kurz faktury"));
    grid->addWidget(Label5, row - 1, 3);
    grid->addWidget(Edit6, row - 1, 4);
    field(Label6, "Label6", QStringLiteral("již zaplaceno"), Edit7, "Edit7", false);
    field(Label7, "Label7", QStringLiteral("úhrada"), Edit8, "Edit8", true);
    Edit8->setAccessibleName(QStringLiteral("částka úhrady"));
    Label8 = new QLabel(QStringLiteral("kurz"), this);
    Label8->setObjectName(QStringLiteral("Label8"));
    Edit9 = new QLineEdit(this);
    Edit9->setObjectName(QStringLiteral("Edit9"));
    Edit9->setAccessibleName(QStringLiteral("kurz úhrady"));
    grid->addWidget(Label8, row - 1, 3);
    grid->addWidget(Edit9, row - 1, 4);
    Label9 = new QLabel(QStringLiteral("datum úhrady"), this);
    Label9->setObjectName(QStringLiteral("Label9"));
    Label9->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    DateEdit1 = new QDateEdit(this);
    DateEdit1->setObjectName(QStringLiteral("DateEdit1"));
    DateEdit1->setCalendarPopup(true);
    DateEdit1->setDisplayFormat(CzechFormat::dateEditFormat());
    nameByLabel(Label9, DateEdit1);
    grid->addWidget(Label9, row, 0);
    grid->addWidget(DateEdit1, row, 1);
    ++row;
    field(Label10, "Label10", QStringLiteral("číslo dokladu"), Edit10, "Edit10", true);
    Edit10->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), Edit10));
    Button1 = new QPushButton(QStringLiteral("úhrada"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("zpět"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    for (QPushButton* b : {Button1, Button2})
        b->setAutoDefault(false);
    grid->addWidget(Button1, row, 3);
    grid->addWidget(Button2, row, 4);
    ++row;
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    grid->addWidget(StatusBar1, row, 0, 1, 5);

    connect(Button1, &QPushButton::clicked, this,
            [this] { guarded(session_.dialogs, [this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { done(Rejected); });
    Edit1->installEventFilter(this);
    for (QWidget* w : findChildren<QWidget*>())
        if (w != Edit1)
            w->installEventFilter(this);
    reset();
    Edit5->setText(QStringLiteral("CZK"));
}

void TFuhrada::setVs(const QString& vs) {
    Edit1->setText(vs);
    entry_.shown(fields());
}

PaymentEntry::Fields TFuhrada::fields() const {
    return {Edit1->text(), Edit8->text(), Edit9->text(), Edit10->text(), DateEdit1->date()};
}

void TFuhrada::reject() {
    if (mayDiscard(session_.dialogs, entry_.hasUnsavedChanges(fields()), windowTitle()))
        QDialog::reject();
}

void TFuhrada::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    Edit1->setEnabled(true);
    Edit1->setFocus();
}

bool TFuhrada::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    // The focus has already moved when the old widget hears of it: towards "zpět" the window
    // closes without a look-up.
    // A message box or another window taking the focus is no leaving of the field.
    if (watched == Edit1 && event->type() == QEvent::FocusOut && !lookingUp_ && isVisible() &&
        QApplication::focusWidget() != Button2) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            lookingUp_ = true;
            guarded(session_.dialogs, [this] { Edit1Exit(); });
            lookingUp_ = false;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFuhrada::reset() {
    for (QLineEdit* e : {Edit1, Edit2, Edit3, Edit5, Edit10})
        e->clear();
    for (QLineEdit* e : {Edit4, Edit7, Edit8})
        e->setText(Money().toCzech(2));
    for (QLineEdit* e : {Edit6, Edit9})
        e->setText(CzechFormat::rate(Money::fromWhole(1)));
    DateEdit1->setDate(session_.clock.today());
    Button1->setEnabled(false);
    entry_.shown(fields());
}

void TFuhrada::Edit1Exit() {
    // Nothing typed is nothing to look for: the fields wait for a symbol without a message.
    if (Edit1->text().isEmpty()) {
        reset();
        return;
    }
    const auto invoice = entry_.lookUp(Edit1->text());
    if (!invoice) {
        reset();
        session_.dialogs.showError(PaymentEntry::notFound(), QStringLiteral("Chyba"));
        Edit1->setFocus();
        return;
    }
    Edit2->setText(invoice->odb1);
    Edit3->setText(invoice->ucet);
    Edit4->setText(invoice->zaok.toCzech(2));
    Edit5->setText(invoice->mena);
    Edit6->setText(CzechFormat::rate(invoice->kurz));
    Edit7->setText(invoice->uhrada.toCzech(2));
    Edit8->setText(invoice->rest().toCzech(2));
    Edit9->setText(CzechFormat::rate(invoice->kurz));
    DateEdit1->setDate(session_.clock.today());
    Edit10->clear();
    Button1->setEnabled(true);
    entry_.proposed(fields());
    Edit8->setFocus();
    Edit8->selectAll();
}

void TFuhrada::Button1Click() {
    const auto amount = Money::parse(Edit8->text());
    if (!amount)
        throw Refusal(QStringLiteral("Částka ") + Edit8->text() + QStringLiteral(" není číslo."));
    const auto rate = Money::parse(Edit9->text());
    if (!rate)
        throw Refusal(QStringLiteral("Kurz ") + Edit9->text() + QStringLiteral(" není číslo."));
    Button1->setEnabled(false);
    const QString vs = Edit1->text();
    const QString mena = Edit5->text();
    // A failed write leaves the payment in the window, to be recorded again under the same key.
    bool writtenBefore = false;
    try {
        writtenBefore = entry_.record({vs, DateEdit1->date(), *amount, Edit2->text(), Edit10->text(), *rate});
    } catch (...) {
        Button1->setEnabled(true);
        throw;
    }
    if (writtenBefore)
        session_.dialogs.showInfo(WriteKey::writtenText(), windowTitle());
    StatusBar1->showMessage(QStringLiteral("Zapsána úhrada ") + amount->toCzech(2) + u' ' + mena +
                            QStringLiteral(" k faktuře ") + vs + u'.');
    if (recorded)
        recorded();
    reset();
    Edit1->setFocus();
}
