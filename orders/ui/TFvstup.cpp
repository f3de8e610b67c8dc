#include "orders/ui/TFvstup.h"

#include "common/ui/ColumnLimits.h"
#include "common/ui/Guard.h"
#include "core/Session.h"
#include "orders/ui/StopRows.h"
#include "orders/ui/TFnabmail.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSqlQueryModel>
#include <QTableView>

namespace {

Money amountOf(const QLineEdit* e) {
    return Money::parse(e->text()).value_or(Money());
}

// The fields bound to a column of the header row, by their names.
const char* const kTextColumns[] = {"CISOBJ",    "ROK",     "D_RAAL",       "D_id",     "D_ADRESA",
                                    "D_TELEFON", "D_EMAIL", "P_ICO",        "P_ADRESA", "P_TELEFON",
                                    "P_EMAIL",   "P_OBJED", "SPLATNOSTDNI", "N_DATUM",  "N_DATUM2",
                                    "V_DATUM",   "V_DATUM2"};
// Whole-number columns among them (an emptied field stores 0).
const char* const kNumberColumns[] = {"CISOBJ", "ROK", "D_id", "SPLATNOSTDNI"};

} // namespace

TFvstup::TFvstup(Session& session, OrderEditor& editor, QWidget* parent)
    : QDialog(parent), session_(session), editor_(editor) {
    setObjectName(QStringLiteral("Fvstup"));
    setWindowTitle(QStringLiteral("zadání OBJ"));
    setModal(true);
    build();
    // Each text field takes what its column of obj holds, so that a save never fails on it.
    QList<QPair<QLineEdit*, QString>> limited;
    for (const char* column : kTextColumns)
        if (auto* e = findChild<QLineEdit*>(QLatin1String(column)))
            limited.append({e, QLatin1String(column)});
    limitToColumns(session_.db, QStringLiteral("obj"), limited);
    nabmail_ = new TFnabmail(session_.dialogs, this);
    if (session_.cisloPC == QLatin1String("A2")) {
        QFont f = font();
        f.setPointSizeF(f.pointSizeF() * 100 / 120);
        setFont(f);
        resize(size() * 100 / 120);
        setWindowState(Qt::WindowMaximized);
    }
    connect(qApp, &QApplication::focusChanged, this, &TFvstup::onFocusChanged);
    auto* f7 = new QShortcut(QKeySequence(Qt::Key_F7), this);
    connect(f7, &QShortcut::activated, this, [this] { act([this] { editor_.pickCarrier(); }); });
}

// The children go after this destructor; the focus moves they cause must not reach a window that is
// no longer a TFvstup.
TFvstup::~TFvstup() {
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

void TFvstup::run() {
    FormShow();
    exec();
}

void TFvstup::FormShow() {
    fromEditor();
    refreshGrid(StopSide::Loading);
    refreshGrid(StopSide::Unloading);
    setWindowTitle(editor_.caption());
    // What the fields show now is the order as it began: only what is typed after counts.
    toEditor();
    editor_.markUnchanged();
}

void TFvstup::reject() {
    if (!leaving_) {
        toEditor();
        if (!mayDiscard(session_.dialogs, editor_.changed(), windowTitle()))
            return;
    }
    leaving_ = false;
    QDialog::reject();
}

void TFvstup::leave() {
    leaving_ = true;
    reject();
}

void TFvstup::done(int result) {
    editor_.close();
    fromEditor();
    QDialog::done(result);
}

void TFvstup::act(const std::function<void()>& action) {
    guarded(session_.dialogs, [&] {
        toEditor();
        action();
    });
    fromEditor();
    refreshGrid(StopSide::Loading);
    refreshGrid(StopSide::Unloading);
}

void TFvstup::toEditor() {
    if (syncing_)
        return;
    for (const char* c : kTextColumns)
        if (auto* e = findChild<QLineEdit*>(QLatin1String(c)))
            editor_.setValue(QLatin1String(c), e->text());
    for (const char* c : kNumberColumns)
        editor_.setValue(QLatin1String(c), editor_.value(QLatin1String(c)).toString().trimmed().toInt());
    editor_.setValue(QStringLiteral("POPIS"), POPIS->toPlainText());
    editor_.setValue(QStringLiteral("DATUM"), DATUM->date());
    editor_.nc = amountOf(EditNC);
    editor_.pc = amountOf(EditPC);
    editor_.provize = amountOf(EditProvize);
    editor_.stopPrice = amountOf(EditPCR);
    editor_.nefakturovatChecked = CheckBoxNefakturovat->isChecked();
    editor_.loading.memo = nakladka.memo->toPlainText();
    editor_.unloading.memo = vykladka.memo->toPlainText();
}

void TFvstup::fromEditor() {
    syncing_ = true;
    for (const char* c : kTextColumns)
        if (auto* e = findChild<QLineEdit*>(QLatin1String(c)))
            e->setText(editor_.value(QLatin1String(c)).toString());
    POPIS->setPlainText(editor_.value(QStringLiteral("POPIS")).toString());
    DATUM->setDate(editor_.value(QStringLiteral("DATUM")).toDate());
    DATUM->setReadOnly(editor_.datumReadOnly);
    MENA->setCurrentText(editor_.value(QStringLiteral("MENA")).toString());
    MENAP->setCurrentText(editor_.value(QStringLiteral("MENAP")).toString());
    EditNC->setText(editor_.nc.toCzech(2));
    EditPC->setText(editor_.pc.toCzech(2));
    EditProvize->setText(editor_.provize.toCzech(2));
    EditPCR->setText(editor_.stopPrice.toCzech(2));
    PanelAdresa->setVisible(editor_.addressTooLong());
    ButtonZapsat->setEnabled(editor_.zapsatEnabled);
    // A disabled "Zapsat" says why, on the button and in the status line.
    ButtonZapsat->setToolTip(editor_.zapsatReason());
    ButtonZapsat->setAccessibleDescription(editor_.zapsatReason().isEmpty() ? QStringLiteral("Ctrl+Enter")
                                                                            : editor_.zapsatReason());
    StatusLine->setText(editor_.zapsatReason());
    StatusLine->setVisible(!editor_.zapsatReason().isEmpty());
    ButtonFaktura->setEnabled(editor_.fakturaEnabled);
    ButtonOpravitNCPC->setVisible(editor_.opravitVisible);
    ButtonOpravitNCPC->setEnabled(editor_.opravitEnabled);
    CheckBoxNefakturovat->setVisible(editor_.nefakturovatVisible);
    CheckBoxNefakturovat->setChecked(editor_.nefakturovatChecked);
    for (StopSide s : {StopSide::Loading, StopSide::Unloading}) {
        const StopPanel& p = editor_.panel(s);
        side(s).memo->setPlainText(p.memo);
        side(s).smazat->setVisible(p.smazat);
        // The button's spoken name follows its caption.
        const QString caption = p.rewriting ? QStringLiteral("Přepsat") : QStringLiteral("vložit - přidat");
        side(s).add->setText(caption);
        side(s).add->setAccessibleName(
            caption + (s == StopSide::Loading ? QStringLiteral(" nakládky") : QStringLiteral(" vykládky")));
    }
    // The editor moves the focus itself: leaving a field this way is not a user's leave.
    if (!editor_.focus.isEmpty()) {
        if (auto* w = findChild<QWidget*>(editor_.focus))
            w->setFocus();
        editor_.focus.clear();
    }
    syncing_ = false;
}

void TFvstup::refreshGrid(StopSide s) {
    Side& g = side(s);
    g.model->setQuery(session_.db.select(editor_.store().displayQuery(s)));
    // The number and the price as wide as they need, the place all the rest of the grid.
    QHeaderView* h = g.grid->horizontalHeader();
    h->setSectionResizeMode(QHeaderView::ResizeToContents);
    if (h->count() > 1)
        h->setSectionResizeMode(1, QHeaderView::Stretch);
}

void TFvstup::onFocusChanged(QWidget* old, QWidget* now) {
    if (!isVisible() || syncing_)
        return;
    const QString towards = now ? now->objectName() : QString();
    if (old == D_RAAL)
        act([&] { editor_.leaveRaal(towards); });
    else if (old == DATUM)
        act([this] { editor_.leaveDatum(); });
}

bool TFvstup::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
