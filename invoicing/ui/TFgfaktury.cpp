#include "invoicing/ui/TFgfaktury.h"

#include "common/ui/ColumnLimits.h"
#include "common/ui/Guard.h"
#include "core/Session.h"
#include "invoicing/InvoiceGeneration.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

TFgfaktury::TFgfaktury(Session& session, QWidget* parent) : QDialog(parent), session_(session) {
    build();
    // "objednávka" is the invoice's OBJED.
    limitToColumns(session_.db, QStringLiteral("fakt"), {{DBEdit15, QStringLiteral("OBJED")}});
    // The line's text and order reference as fakt_rad holds them (the other cells are no text).
    limitGridToColumns(
        session_.db, QStringLiteral("fakt_rad"), DBGrid1,
        {QString(), QString(), QStringLiteral("TEXT"), QString(), QString(), QStringLiteral("OBJEDNAVKA")});
    connectEvents();
}

void TFgfaktury::connectEvents() {
    const auto on = [this](QPushButton* b, void (TFgfaktury::*handler)()) {
        connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    on(Button16, &TFgfaktury::Button16Click);
    on(Button1, &TFgfaktury::Button1Click);
    on(Button2, &TFgfaktury::Button2Click);
    on(Button5, &TFgfaktury::Button5Click);
    on(Button3, &TFgfaktury::Button3Click);
    on(Button13, &TFgfaktury::Button13Click);
    connect(Button4, &QPushButton::clicked, this, [this] { done(Rejected); });
    connect(CheckBox1, &QCheckBox::clicked, this, &TFgfaktury::CheckBox1Click);
    connect(ComboBox1, &QComboBox::activated, this, &TFgfaktury::ComboBox1Change);
    connect(DBDateEdit2, &QDateEdit::dateChanged, this, &TFgfaktury::DBDateEdit2Change);
    connect(RxSpinEdit1, &QSpinBox::valueChanged, this, &TFgfaktury::RxSpinEdit1Change);
    connect(DBGrid1, &QTableWidget::cellChanged, this, &TFgfaktury::DBGrid1CellChanged);
    connect(DBGrid1, &QTableWidget::cellClicked, this, &TFgfaktury::DBGrid1CellClick);
}

void TFgfaktury::run(InvoiceGeneration& generation) {
    FormShow(generation);
    exec();
}

void TFgfaktury::FormShow(InvoiceGeneration& generation) {
    gen_ = &generation;
    guarded(session_.dialogs, [this] { gen_->show(); });
    const int lines = int(gen_->lines.size());
    Panel1->setFixedHeight(InvoiceGeneration::panelHeight(lines));
    setFixedHeight(gen_->windowHeight());
    fromLogic();
    DBGrid1->setCurrentCell(0, TEXT);
    // What the controls hold now is the invoice as it began: only what is done after counts.
    toLogic();
    gen_->markUnchanged();
}

void TFgfaktury::reject() {
    if (gen_) {
        // An open cell editor hands its text to the line first.
        const QModelIndex current = DBGrid1->currentIndex();
        DBGrid1->setCurrentIndex(QModelIndex());
        DBGrid1->setCurrentIndex(current);
        toLogic();
        if (!mayDiscard(session_.dialogs, gen_->hasUnsavedChanges(), windowTitle()))
            return;
    }
    QDialog::reject();
}

void TFgfaktury::done(int result) {
    if (gen_) {
        guarded(session_.dialogs, [this] { gen_->close(); });
        fromLogic();
    }
    QDialog::done(result);
}

// Runs one event: what was typed goes to the logic first, the controls show its state afterwards.
void TFgfaktury::act(const std::function<void()>& action) {
    if (!gen_ || filling_)
        return;
    guarded(session_.dialogs, [&] {
        toLogic();
        action();
    });
    fromLogic();
}

void TFgfaktury::toLogic() {
    InvoiceHeader& h = gen_->header;
    h.objed = DBEdit15->text();
    h.plneni = DBDateEdit1->date();
    h.vystaveni = DBDateEdit2->date();
    h.splatnost = DBDateEdit3->date();
    gen_->rateTyped(DBEdit13->text());
    gen_->days = RxSpinEdit1->value();
    if (DBGrid1->currentRow() >= 0)
        gen_->current = DBGrid1->currentRow();
}

void TFgfaktury::fromLogic() {
    if (!gen_)
        return;
    filling_ = true;
    const InvoiceHeader& h = gen_->header;
    const QSignalBlocker b1(DBDateEdit2), b2(RxSpinEdit1);
    DBEdit1->setText(h.ico);
    DBEdit2->setText(h.dico);
    DBEdit3->setText(h.odb1);
    DBEdit4->setText(h.odb2);
    DBEdit5->setText(h.odb3);
    DBEdit6->setText(h.odbpsc);
    DBEdit7->setText(h.odb4);
    DBEdit15->setText(h.objed);
    DBEdit9->setText(h.email);
    DBDateEdit1->setDate(h.plneni);
    DBDateEdit2->setDate(h.vystaveni);
    RxSpinEdit1->setValue(gen_->days);
    DBDateEdit3->setDate(h.splatnost);
    DBEdit11->setText(roundHalfAway(h.sumaFa).toCzech(0));
    DBEdit8->setText(h.mena);
    DBEdit13->setText(gen_->rateShown());
    ComboBox1->setCurrentIndex(gen_->vat21 ? 1 : 0);
    DBEdit10->setText(h.ucet);
    DBEdit12->setText(h.iban);

    CheckBox1->setVisible(gen_->markingVisible());
    CheckBox1->setChecked(gen_->marking);
    Button5->setVisible(gen_->marking);
    Button1->setEnabled(gen_->saveEnabled());
    Button2->setText(gen_->deleteCaption());
    Button2->setEnabled(gen_->deleteEnabled);
    Button5->setEnabled(gen_->deleteEnabled);
    Button3->setText(gen_->writeCaption());
    Button3->setEnabled(gen_->writeEnabled);
    DBGrid1->setColumnHidden(V, !gen_->marking);
    fillGrid();
    filling_ = false;
}

void TFgfaktury::fillGrid() {
    const QSignalBlocker block(DBGrid1);
    const int current = gen_->current;
    const QList<InvoiceLine>& lines = gen_->lines;
    // A line being edited keeps what was typed until it is posted.
    if (gen_->lineEdited() && DBGrid1->rowCount() == lines.size())
        return;
    DBGrid1->setRowCount(int(lines.size()));
    for (int r = 0; r < lines.size(); ++r) {
        const InvoiceLine& l = lines[r];
        const QString values[ColumnCount] = {l.cisloc,          l.cfakt,  l.text,
                                             l.cena.toCzech(2), l.cisloz, l.objednavka};
        for (int c = 0; c < ColumnCount; ++c) {
            auto* item = new QTableWidgetItem(values[c]);
            Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            if ((c == TEXT || c == OBJEDNAVKA) && !gen_->marking)
                flags |= Qt::ItemIsEditable;
            item->setFlags(flags);
            if (c == CENA)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (c == V && l.cfakt == QLatin1String("x")) {
                // A marked line: red on red.
                item->setBackground(Qt::red);
                item->setForeground(Qt::red);
            }
            DBGrid1->setItem(r, c, item);
        }
    }
    if (!lines.isEmpty())
        DBGrid1->setCurrentCell(qBound(0, current, int(lines.size()) - 1),
                                gen_->marking ? int(V) : qMax(int(TEXT), DBGrid1->currentColumn()));
}

void TFgfaktury::Button16Click() {
    act([this] { gen_->choosePayer(); });
}

void TFgfaktury::ComboBox1Change() {
    act([this] { gen_->chooseVat(ComboBox1->currentIndex() == 1); });
}

void TFgfaktury::DBDateEdit2Change() {
    act([this] { gen_->issueDateChanged(DBDateEdit2->date()); });
}

void TFgfaktury::RxSpinEdit1Change() {
    act([this] { gen_->daysChanged(RxSpinEdit1->value()); });
}

void TFgfaktury::DBGrid1CellChanged(int row, int column) {
    if (filling_ || !gen_ || (column != TEXT && column != OBJEDNAVKA))
        return;
    const auto text = [&](int c) {
        const QTableWidgetItem* item = DBGrid1->item(row, c);
        return item ? item->text() : QString();
    };
    act([&] { gen_->editLine(row, text(TEXT), text(OBJEDNAVKA)); });
}

void TFgfaktury::DBGrid1CellClick(int row, int column) {
    if (gen_ && gen_->marking && column == V)
        act([&] { gen_->toggleMark(row); });
}

void TFgfaktury::Button1Click() {
    act([this] { gen_->postLine(); });
}

void TFgfaktury::Button2Click() {
    act([this] { gen_->deleteLines(); });
}

void TFgfaktury::CheckBox1Click() {
    act([this] { gen_->setMarking(CheckBox1->isChecked()); });
}

void TFgfaktury::Button5Click() {
    act([this] { gen_->keepMarked(); });
}

void TFgfaktury::Button3Click() {
    bool written = false;
    act([&] { written = gen_->write(); });
    if (written)
        accept();
}

void TFgfaktury::Button13Click() {
    act([this] { gen_->fetchRate(); });
}
