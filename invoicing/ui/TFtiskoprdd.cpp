#include "invoicing/ui/TFtiskoprdd.h"

#include "common/ui/Guard.h"
#include "core/Session.h"
#include "invoicing/CorrectiveDocument.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

TFtiskoprdd::TFtiskoprdd(Session& session, CorrectiveDocument& document, QWidget* parent)
    : QDialog(parent), session_(session), document_(document) {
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
    connect(Button1, &QPushButton::clicked, this, [this] {
        act([this] {
            document_.print();
            accept();
        });
    });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TFtiskoprdd::run(const QString& cfakt) {
    document_.begin(cfakt);
    Edit1->setText(document_.caseReference);
    exec();
}

void TFtiskoprdd::done(int result) {
    document_.caseReference = Edit1->text();
    QDialog::done(result);
}

void TFtiskoprdd::act(const std::function<void()>& action) {
    document_.caseReference = Edit1->text();
    guarded(session_.dialogs, action);
    Edit1->setText(document_.caseReference);
}

void TFtiskoprdd::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (const QScreen* s = screen()) {
        QRect r = frameGeometry();
        r.moveCenter(s->availableGeometry().center());
        move(r.topLeft());
    }
}
