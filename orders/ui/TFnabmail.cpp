#include "orders/ui/TFnabmail.h"

#include "common/ui/Guard.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

TFnabmail::TFnabmail(Dialogs& dialogs, QWidget* parent) : QDialog(parent), dialogs_(dialogs) {
    setObjectName(QStringLiteral("Fnabmail"));
    setWindowTitle(QStringLiteral("  vyber e-mail "));
    setModal(true);
    auto* grid = new QGridLayout(this);
    for (int i = 0; i < 4; ++i) {
        edits[i] = new QLineEdit(this);
        edits[i]->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
        edits[i]->setAccessibleName(QStringLiteral("e-mail %1").arg(i + 1));
        edits[i]->setMinimumWidth(280);
        takes[i] = new QPushButton(QStringLiteral("<- "), this);
        takes[i]->setObjectName(QStringLiteral("Button%1").arg(i + 1));
        takes[i]->setAccessibleName(QStringLiteral("převzít e-mail %1").arg(i + 1));
        grid->addWidget(edits[i], i, 0);
        grid->addWidget(takes[i], i, 1);
        connect(takes[i], &QPushButton::clicked, this, [this, i] {
            chosen = edits[i]->text();
            accept();
        });
    }
    Button5 = new QPushButton(QStringLiteral("zpět"), this);
    Button5->setObjectName(QStringLiteral("Button5"));
    grid->addWidget(Button5, 4, 0, 1, 2, Qt::AlignHCenter);
    connect(Button5, &QPushButton::clicked, this, [this] { done(Rejected); });
}

void TFnabmail::setAddresses(const QStringList& addresses) {
    chosen.reset();
    given_.clear();
    for (int i = 0; i < 4; ++i) {
        given_ << (i < addresses.size() ? addresses[i] : QString());
        edits[i]->setText(given_.last());
    }
}

void TFnabmail::reject() {
    bool typed = false;
    for (int i = 0; i < 4; ++i)
        typed = typed || edits[i]->text() != given_.value(i);
    if (mayDiscard(dialogs_, typed, windowTitle()))
        QDialog::reject();
}

std::optional<QString> TFnabmail::choose(const QStringList& addresses) {
    setAddresses(addresses);
    exec();
    return chosen;
}
