#include "documents/ui/TFemail.h"

#include "common/ui/Guard.h"
#include "core/Session.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TFemail::TFemail(Session& session, int cfakt, std::function<QString(QWidget*)> chooseFile, QWidget* parent,
                 EmailDispatch::Sender sender)
    : QDialog(parent), session_(session),
      dispatch_(session, cfakt, std::move(sender),
                [](bool on) {
                    if (on)
                        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
                    else if (QGuiApplication::overrideCursor())
                        QGuiApplication::restoreOverrideCursor();
                }),
      chooseFile_(std::move(chooseFile)) {
    setObjectName(QStringLiteral("Femail"));
    setWindowTitle(QStringLiteral("odeslání e-mailu s fakturou a DL"));
    setModal(true);
    auto* v = new QVBoxLayout(this);
    Label2 = new QLabel(QStringLiteral("odeslání e-mailu pro "), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    v->addWidget(Label2);
    auto* grid = new QGridLayout;
    for (int i = 0; i < 4; ++i) {
        const QString n = QString::number(i + 1);
        CheckBox[i] = new QCheckBox(QStringLiteral("email ") + n, this);
        CheckBox[i]->setObjectName(QStringLiteral("CheckBox") + n);
        Edit[i] = new QLineEdit(this);
        Edit[i]->setObjectName(QStringLiteral("Edit") + n);
        Edit[i]->setAccessibleName(QStringLiteral("adresa ") + n);
        Edit[i]->setMinimumWidth(320);
        grid->addWidget(Edit[i], i, 0);
        grid->addWidget(CheckBox[i], i, 1);
    }
    v->addLayout(grid);
    auto* subject = new QHBoxLayout;
    Label6 = new QLabel(QStringLiteral("předmět"), this);
    Label6->setObjectName(QStringLiteral("Label6"));
    Edit5 = new QLineEdit(this);
    Edit5->setObjectName(QStringLiteral("Edit5"));
    Label6->setBuddy(Edit5);
    Edit5->setAccessibleName(QStringLiteral("předmět"));
    subject->addWidget(Label6);
    subject->addWidget(Edit5, 1);
    v->addLayout(subject);
    Label7 = new QLabel(this);
    Label7->setObjectName(QStringLiteral("Label7"));
    v->addWidget(Label7);
    CheckBox5 = new QCheckBox(QStringLiteral("přiložit ISDOC"), this);
    CheckBox5->setObjectName(QStringLiteral("CheckBox5"));
    CheckBox5->setChecked(true);
    v->addWidget(CheckBox5);
    auto* buttons = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("připojit DL"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("Odeslat"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setEnabled(false);
    Button3 = new QPushButton(QStringLiteral("Zpět"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    for (QPushButton* b : {Button1, Button2, Button3}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    v->addLayout(buttons);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setAccessibleName(QStringLiteral("průběh odesílání"));
    ProgressBar1->setRange(0, 4);
    ProgressBar1->setVisible(false);
    // Hidden, it keeps its place: the window does not change size.
    QSizePolicy keep = ProgressBar1->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    ProgressBar1->setSizePolicy(keep);
    v->addWidget(ProgressBar1);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // The designed size is fixed before the window is first shown, whatever a box says meanwhile.
    layout()->activate();

    connect(Button1, &QPushButton::clicked, this,
            [this] { guarded(session_.dialogs, [this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this,
            [this] { guarded(session_.dialogs, [this] { Button2Click(); }); });
    connect(Button3, &QPushButton::clicked, this, [this] { done(Rejected); });
}

void TFemail::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (shown_)
        return;
    shown_ = true;
    guarded(session_.dialogs, [this] { FormShow(); });
}

void TFemail::FormShow() {
    if (!dispatch_.prepare())
        return;
    Label2->setText(dispatch_.heading());
    for (int i = 0; i < 4; ++i) {
        Edit[i]->setText(dispatch_.recipients()[size_t(i)].address);
        CheckBox[i]->setChecked(dispatch_.recipients()[size_t(i)].ticked);
    }
    showNote();
    Button2->setEnabled(dispatch_.canSend());
}

void TFemail::showNote() {
    Label7->setText(dispatch_.deliveryNoteLabel());
    Button1->setText(dispatch_.deliveryNoteAttached() ? QStringLiteral("odebrat DL")
                                                      : QStringLiteral("připojit DL"));
    Edit5->setText(dispatch_.subject());
}

void TFemail::Button1Click() {
    struct Refresh {
        TFemail* w;
        ~Refresh() { w->showNote(); }
    } refresh{this};
    if (dispatch_.deliveryNoteAttached())
        dispatch_.removeDeliveryNote();
    else
        dispatch_.attachDeliveryNote(chooseFile_ ? chooseFile_(this) : QString());
}

std::array<EmailDispatch::Recipient, 4> TFemail::shownRecipients(bool trimmed) const {
    std::array<EmailDispatch::Recipient, 4> r;
    for (int i = 0; i < 4; ++i)
        r[size_t(i)] = {trimmed ? Edit[i]->text().trimmed() : Edit[i]->text(), CheckBox[i]->isChecked()};
    return r;
}

void TFemail::reject() {
    if (mayDiscard(session_.dialogs,
                   dispatch_.hasUnsavedChanges(shownRecipients(false), Edit5->text(), CheckBox5->isChecked()),
                   windowTitle()))
        QDialog::reject();
}

void TFemail::Button2Click() {
    const std::array<EmailDispatch::Recipient, 4> r = shownRecipients(true);
    dispatch_.setIsdocAttached(CheckBox5->isChecked());
    Button2->setEnabled(false);
    struct Restore {
        TFemail* w;
        ~Restore() {
            w->ProgressBar1->setVisible(false);
            w->Button2->setEnabled(w->dispatch_.canSend());
        }
    } restore{this};
    const bool sent = dispatch_.send(r, Edit5->text(), [this](int step) {
        ProgressBar1->setValue(step);
        ProgressBar1->setVisible(true);
    });
    if (sent)
        accept();
}
