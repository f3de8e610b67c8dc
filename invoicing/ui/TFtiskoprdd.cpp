#include "invoicing/ui/TFtiskoprdd.h"

#include "common/ui/Guard.h"
#include "core/Session.h"
#include "invoicing/InvoicePrinting.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

TFtiskoprdd::TFtiskoprdd(Session& session, QWidget* parent) : QDialog(parent), session_(session) {
    setObjectName(QStringLiteral("Ftiskoprdd"));
    setWindowTitle(QStringLiteral("tisk opravného DD"));
    auto* label = new QLabel(QStringLiteral("spisová zn."), this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setAccessibleName(QStringLiteral("spisová zn."));
    label->setBuddy(Edit1);
    Button1 = new QPushButton(QStringLiteral("Tisk"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("Zpět"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(label, 0, 0);
    grid->addWidget(Edit1, 0, 1, 1, 2);
    grid->addWidget(Button1, 1, 1);
    grid->addWidget(Button2, 1, 2);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    Dialogs& d = session_.dialogs;
    connect(Button1, &QPushButton::clicked, this, [this, &d] { guarded(d, [this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TFtiskoprdd::Button1Click() {
    InvoicePrinting(session_).print(opcifa, Edit1->text());
    accept();
}

void TFtiskoprdd::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (const QScreen* s = screen()) {
        QRect r = frameGeometry();
        r.moveCenter(s->availableGeometry().center());
        move(r.topLeft());
    }
}
