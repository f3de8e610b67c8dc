#include "orders/ui/TFnabmail.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

TFnabmail::TFnabmail(QWidget* parent) : QDialog(parent) {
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
    connect(Button5, &QPushButton::clicked, this, &QDialog::reject);
}

void TFnabmail::setAddresses(const QStringList& addresses) {
    chosen.reset();
    for (int i = 0; i < 4; ++i)
        edits[i]->setText(i < addresses.size() ? addresses[i] : QString());
}

std::optional<QString> TFnabmail::choose(const QStringList& addresses) {
    setAddresses(addresses);
    exec();
    return chosen;
}
