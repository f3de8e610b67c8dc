#include "invoicing/ui/TFucty.h"

#include "common/ui/ColumnLimits.h"
#include "common/ui/Guard.h"
#include "common/ui/KeptPlacement.h"
#include "core/Session.h"
#include "core/ui/GridExportMenu.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

using Column = BankAccountsEditor::Column;

TFucty::TFucty(Session& session, BankAccountsEditor& editor, QWidget* parent)
    : QDialog(parent), session_(session), editor_(editor) {
    setObjectName(QStringLiteral("Fucty"));
    setWindowTitle(QStringLiteral("Baknovní účty, měna, kurz"));

    DBGrid1 = new QTableWidget(0, Column::ColumnCount, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setAccessibleName(QStringLiteral("Bankovní účty"));
    DBGrid1->setHorizontalHeaderLabels({QStringLiteral("BANKA"), QStringLiteral("UCET"),
                                        QStringLiteral("IBAN"), QStringLiteral("BIC"), QStringLiteral("MENA"),
                                        QStringLiteral("KURZ")});
    const int widths[Column::ColumnCount] = {250, 220, 200, 110, 40, 70};
    for (int c = 0; c < Column::ColumnCount; ++c)
        DBGrid1->setColumnWidth(c, widths[c]);
    DBGrid1->horizontalHeaderItem(Column::KURZ)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A cell takes what its column of faktbu holds.
    limitGridToColumns(session_.db, QStringLiteral("faktbu"), DBGrid1,
                       {QStringLiteral("BANKA"), QStringLiteral("UCET"), QStringLiteral("IBAN"),
                        QStringLiteral("BIC"), QStringLiteral("MENA"), QStringLiteral("KURZ")});
    DBGrid1->horizontalHeader()->setStretchLastSection(false);
    DBGrid1->verticalHeader()->setDefaultSectionSize(22);
    DBGrid1->installEventFilter(this);
    GridExportMenu::install(*DBGrid1, session_);
    // At least all its columns; larger as the user makes the window.
    DBGrid1->setMinimumSize(
        250 + 220 + 200 + 110 + 40 + 70 + DBGrid1->verticalHeader()->sizeHint().width() + 24, 200);

    Button1 = new QPushButton(QStringLiteral("Uložit"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("kurz ČNB"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAccessibleDescription(QStringLiteral("Dnešní kurz EUR podle České národní banky"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button2);
    buttons->addStretch();
    buttons->addWidget(Button1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1);
    layout->addLayout(buttons);
    setSizeGripEnabled(true);
    new KeptPlacement(this, QStringLiteral("TFucty"), session.programFolder + QStringLiteral("dorva.ini"),
                      minimumSizeHint());

    connect(Button1, &QPushButton::clicked, this, [this] {
        act([this] {
            if (editor_.save())
                accept();
        });
    });
    connect(Button2, &QPushButton::clicked, this, [this] { act([this] { editor_.fetchCnbRate(); }); });
}

void TFucty::showEvent(QShowEvent* e) {
    FormShow();
    QDialog::showEvent(e);
    if (QWidget* p = parentWidget()) {
        QRect r = frameGeometry();
        r.moveCenter(p->frameGeometry().center());
        // Centred on a main window smaller than itself near the screen's edge it would stand
        // partly off the screen with its buttons out of reach: keep it on the screen, its top
        // left corner first.
        if (const QScreen* s = p->screen()) {
            const QRect area = s->availableGeometry();
            r.moveLeft(std::max(area.left(), std::min(r.left(), area.right() + 1 - r.width())));
            r.moveTop(std::max(area.top(), std::min(r.top(), area.bottom() + 1 - r.height())));
        }
        move(r.topLeft());
    }
}

void TFucty::FormShow() {
    editor_.begin();
    fromEditor();
}

void TFucty::reject() {
    toEditor();
    if (mayDiscard(session_.dialogs, editor_.hasUnsavedChanges(), windowTitle()))
        QDialog::reject();
}

void TFucty::act(const std::function<void()>& action) {
    toEditor();
    guarded(session_.dialogs, action);
    fromEditor();
}

void TFucty::toEditor() {
    // Leaving the current cell hands an open cell editor's text to the grid first.
    const QModelIndex current = DBGrid1->currentIndex();
    DBGrid1->setCurrentIndex(QModelIndex());
    DBGrid1->setCurrentIndex(current);
    for (int r = 0; r < DBGrid1->rowCount() && r < editor_.rows.size(); ++r) {
        auto text = [&](int c) {
            const QTableWidgetItem* item = DBGrid1->item(r, c);
            return item ? item->text() : QString();
        };
        BankAccountRow& row = editor_.rows[r];
        row.banka = text(Column::BANKA);
        row.ucet = text(Column::UCET);
        row.iban = text(Column::IBAN);
        row.bic = text(Column::BIC);
        row.mena = text(Column::MENA);
        row.kurz = text(Column::KURZ);
    }
    editor_.currentRow = DBGrid1->currentRow();
    editor_.currentColumn = std::max(0, DBGrid1->currentColumn());
}

void TFucty::fromEditor() {
    DBGrid1->setRowCount(int(editor_.rows.size()));
    for (int r = 0; r < editor_.rows.size(); ++r) {
        const BankAccountRow& row = editor_.rows[r];
        const QString values[Column::ColumnCount] = {row.banka, row.ucet, row.iban,
                                                     row.bic,   row.mena, row.kurz};
        for (int c = 0; c < Column::ColumnCount; ++c) {
            QTableWidgetItem* item = DBGrid1->item(r, c);
            if (!item) {
                item = new QTableWidgetItem;
                if (c == Column::MENA)
                    item->setTextAlignment(Qt::AlignCenter);
                if (c == Column::KURZ)
                    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                DBGrid1->setItem(r, c, item);
            }
            if (item->text() != values[c])
                item->setText(values[c]);
        }
    }
    if (editor_.currentRow >= 0 && editor_.currentRow < DBGrid1->rowCount())
        DBGrid1->setCurrentCell(editor_.currentRow, editor_.currentColumn);
}

bool TFucty::eventFilter(QObject* watched, QEvent* event) {
    // Keys typed into an open cell editor go to the editor, not here.
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Insert) {
            act([this] { editor_.insertRow(); });
            return true;
        }
        if (key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier)) {
            act([this] { editor_.deleteRow(); });
            return true;
        }
        if (key->key() == Qt::Key_Down) {
            bool taken = false;
            act([this, &taken] { taken = editor_.down(); });
            if (taken)
                return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
