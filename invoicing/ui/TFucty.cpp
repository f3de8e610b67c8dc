#include "invoicing/ui/TFucty.h"

#include "common/CzechFormat.h"
#include "common/ui/ColumnLimits.h"
#include "common/ui/Guard.h"
#include "common/ui/KeptPlacement.h"
#include "core/Session.h"
#include "core/ui/GridExportMenu.h"
#include "invoicing/CnbRates.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

TFucty::TFucty(Session& session, QWidget* parent) : QDialog(parent), session_(session), store_(session.db) {
    setObjectName(QStringLiteral("Fucty"));
    setWindowTitle(QStringLiteral("Baknovní účty, měna, kurz"));

    DBGrid1 = new QTableWidget(0, ColumnCount, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setAccessibleName(QStringLiteral("Bankovní účty"));
    DBGrid1->setHorizontalHeaderLabels({QStringLiteral("BANKA"), QStringLiteral("UCET"),
                                        QStringLiteral("IBAN"), QStringLiteral("BIC"), QStringLiteral("MENA"),
                                        QStringLiteral("KURZ")});
    const int widths[ColumnCount] = {250, 220, 200, 110, 40, 70};
    for (int c = 0; c < ColumnCount; ++c)
        DBGrid1->setColumnWidth(c, widths[c]);
    DBGrid1->horizontalHeaderItem(KURZ)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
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

    Dialogs& d = session_.dialogs;
    connect(Button1, &QPushButton::clicked, this, [this, &d] { guarded(d, [this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this, &d] { guarded(d, [this] { Button2Click(); }); });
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

void TFucty::addRow(int at, const BankAccountRow& r) {
    DBGrid1->insertRow(at);
    ids_.insert(at, r.id);
    const QString values[ColumnCount] = {r.banka, r.ucet, r.iban, r.bic, r.mena, CzechFormat::rate(r.kurz)};
    for (int c = 0; c < ColumnCount; ++c) {
        auto* item = new QTableWidgetItem(values[c]);
        if (c == MENA)
            item->setTextAlignment(Qt::AlignCenter);
        if (c == KURZ)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        DBGrid1->setItem(at, c, item);
    }
}

void TFucty::FormShow() {
    DBGrid1->setRowCount(0);
    ids_.clear();
    const QList<BankAccountRow> rows = store_.load();
    for (const BankAccountRow& r : rows)
        addRow(DBGrid1->rowCount(), r);
    if (!rows.isEmpty())
        DBGrid1->setCurrentCell(0, 0);
}

QList<BankAccountRow> TFucty::rows() const {
    QList<BankAccountRow> list;
    for (int r = 0; r < DBGrid1->rowCount(); ++r) {
        auto text = [&](int c) {
            const QTableWidgetItem* item = DBGrid1->item(r, c);
            return item ? item->text() : QString();
        };
        BankAccountRow row{ids_.value(r), text(BANKA), text(UCET), text(IBAN),
                           text(BIC),     text(MENA),  text(KURZ)};
        // A row added and left empty is not a row.
        if (row.id == 0 &&
            QString(row.banka + row.ucet + row.iban + row.bic + row.mena + row.kurz).trimmed().isEmpty())
            continue;
        list << row;
    }
    return list;
}

void TFucty::Button1Click() {
    // Leaving the current cell hands an open editor's text to the grid first.
    const QModelIndex current = DBGrid1->currentIndex();
    DBGrid1->setCurrentIndex(QModelIndex());
    DBGrid1->setCurrentIndex(current);
    const Result<void> saved = store_.save(rows());
    if (!saved) {
        session_.dialogs.showError(saved.error(), QStringLiteral("Baknovní účty, měna, kurz"));
        return;
    }
    accept();
}

void TFucty::Button2Click() {
    int eur = -1;
    for (int r = 0; r < DBGrid1->rowCount(); ++r)
        if (DBGrid1->item(r, MENA) &&
            DBGrid1->item(r, MENA)->text().trimmed().toUpper() == QLatin1String("EUR"))
            eur = r;
    if (eur < 0) {
        session_.dialogs.showError(QStringLiteral("V tabulce není řádek měny EUR."),
                                   QStringLiteral("kurz ČNB"));
        return;
    }
    const Result<QString> rate =
        fetchCnbRate(session_.programFolder, session_.clock.now().date(), QStringLiteral("EUR"));
    if (!rate) {
        session_.dialogs.showError(rate.error(), QStringLiteral("kurz ČNB"));
        return;
    }
    DBGrid1->item(eur, KURZ)->setText(CzechFormat::rate(*rate));
    DBGrid1->setCurrentCell(eur, KURZ);
}

void TFucty::insertRow() {
    const int at = DBGrid1->currentRow() < 0 ? DBGrid1->rowCount() : DBGrid1->currentRow() + 1;
    addRow(at, BankAccountRow{});
    DBGrid1->setCurrentCell(at, BANKA);
}

void TFucty::deleteRow() {
    const int r = DBGrid1->currentRow();
    if (r < 0)
        return;
    if (session_.dialogs.askYesNo(QStringLiteral("Smazat záznam?"), QStringLiteral("Potvrzení")) != mrYes)
        return;
    DBGrid1->removeRow(r);
    ids_.removeAt(r);
}

bool TFucty::eventFilter(QObject* watched, QEvent* event) {
    // Keys typed into an open cell editor go to the editor, not here.
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Insert) {
            guarded(session_.dialogs, [this] { insertRow(); });
            return true;
        }
        if (key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier)) {
            guarded(session_.dialogs, [this] { deleteRow(); });
            return true;
        }
        if (key->key() == Qt::Key_Down && DBGrid1->currentRow() == DBGrid1->rowCount() - 1) {
            guarded(session_.dialogs, [this] { insertRow(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
