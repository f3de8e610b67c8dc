/*
 * Drives the balance windows, the payment entry and the bank statement import as a user would,
 * with clicks and keys, and checks both what they show and what reaches the database. A test opens
 * a window on a session loaded with the fixture, while scripted message boxes, a scripted picker
 * and a recording process runner stand in for the user and for other programs. Windows opened
 * modally block the call that opens them, so those tests start a timer first and work on the
 * window from inside its event loop. Closing a window with reject stores its settings, which later
 * windows in the same test read back.
 */
#include "AccessibleNames.h"
#include "DiscardQuestion.h"
#include "GpcLines.h"
#include "GridFit.h"
#include "ScriptedPicker.h"
#include "TestSession.h"
#include "common/IniFile.h"
#include "core/OrderListHost.h"
#include "core/ui/GridExportMenu.h"
#include "payments/ui/SaldoModels.h"
#include "payments/ui/TFsaldo.h"
#include "payments/ui/TFuhrada.h"
#include "payments/ui/TFzbanky.h"
#include "payments/ui/wireBalances.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolTip>

using namespace Qt::StringLiterals;

namespace {
// The model loads its rows in portions, so everything is fetched before the search; otherwise a
// row beyond the first portion would look absent. The raw value is compared, not the formatted
// one, and the result is -1 when no row matches.
int rowOf(SaldoQueryModel* m, const QString& field, const QString& value) {
    while (m->canFetchMore())
        m->fetchMore();
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->raw(r, field).toString() == value)
            return r;
    return -1;
}

// Asks the model for the colour that a view would paint the invoice number with, so the test needs
// no look at the drawn pixels.
bool red(SaldoQueryModel* m, const QString& cfakt) {
    const QModelIndex i = m->index(rowOf(m, u"CFAKT"_s, cfakt), m->columnOf(u"CFAKT"_s));
    return i.data(Qt::ForegroundRole).value<QColor>() == QColor(Qt::red);
}

// Stands in for the order list of the main window: it has one fixed current order and only notes
// down the reloads asked of it.
class ListHost : public OrderListHost {
public:
    // One entry per reload with the order to return to, so a test can check how often and when a
    // reload was asked for, not just that it was.
    QStringList reloaded;
    QString currentCisloc() const override { return u"202300002"_s; }
    // An order whose invoice is not paid yet: its number without the paid mark.
    QVariant currentValue(const QString& field) const override {
        return field == u"CISLOFAKT"_s ? QVariant(u"230100224"_s) : QVariant();
    }
    void reloadAndMoveTo(const QString& c) override { reloaded << c; }
};

// Key events and focus work reliably only in the active window, hence the wait. A failed QVERIFY
// here leaves only this helper: the failure is recorded, but the calling test goes on.
void showActive(QWidget& w) {
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
}
} // namespace

// The balance windows, the payment entry and the statement import window offscreen, on the real
// database with scripted boxes and a recording process runner.
class TstPaymentWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void issuedBalance();
    void issuedPrintAndSettings();
    void balanceColumnsAndSize();
    void receivedBalance();
    void paymentFromTheBalance();
    void paymentEntryTwoInARow();
    void paymentEntryUnknownSymbol();
    void paymentEntryFromTheMenu();
    void paymentEntryEscape_data();
    void paymentEntryEscape();
    void statementImportWindow();
};

// Follows one window through its filters. Each step changes the condition of the list, and the row
// count shows whether it was read again.
void TstPaymentWindows::issuedBalance() {
    TestSession t(u"w_saldo"_s);
    t.db.execFile(fixturePath(u"payments/saldo.sql"_s));
    ScriptedPicker picker;
    TFsaldo w(t.session, picker);
    w.show();
    QCOMPARE(w.windowTitle(), u"vydané faktury"_s);
    QVERIFY_CONTROLS_NAMED(&w);
    // The button carries the balance of the listed invoices, one sum per currency; amounts in
    // different currencies are not added together.
    QCOMPARE(w.Button1->text(), u"4\u00a0251 CZK  400 EUR"_s);
    QCOMPARE(w.model()->rowCount(), 5);
    QVERIFY(!red(w.model(), u"230100223"_s));
    QVERIFY(red(w.model(), u"230100227"_s)); // one haléř overpaid
    QCOMPARE(w.model()->headerData(w.model()->columnOf(u"ZAOK"_s), Qt::Horizontal).toString(),
             u"zaokrouhleno"_s);
    // The three cells show the Czech formats: a rate without trailing zeros, a date without
    // leading zeros and an amount with two decimals.
    const int gama = rowOf(w.model(), u"CFAKT"_s, u"230100225"_s);
    QCOMPARE(w.model()->index(gama, w.model()->columnOf(u"KURZ"_s)).data().toString(), u"24,5"_s);
    QCOMPARE(w.model()->index(gama, w.model()->columnOf(u"VYSTAVENI"_s)).data().toString(), u"20.3.2023"_s);
    QCOMPARE(w.model()->index(gama, w.model()->columnOf(u"ZAOK"_s)).data().toString(), u"400,00"_s);

    // The current invoice's payments under both symbols and its lines.
    w.DBGrid1->setCurrentIndex(w.model()->index(rowOf(w.model(), u"CFAKT"_s, u"230100223"_s), 0));
    QCOMPARE(w.payments()->rowCount(), 2);
    QCOMPARE(w.payments()->index(0, 1).data().toString(), u"600,00"_s);
    // Czech dates and rates whatever the system locale; line amounts with two places.
    QCOMPARE(w.payments()->index(0, 0).data().toString(), u"20.1.2023"_s);
    QCOMPARE(w.payments()->index(0, 3).data().toString(), u"1"_s);
    QCOMPARE(w.lines()->index(0, 1).data().toString(), u"Praha - Brno"_s);
    QCOMPARE(w.lines()->index(0, 3).data().toString(), u"1\u00a0000,00"_s);

    w.ComboBox1->setCurrentIndex(1);
    // Qt sends activated only when a user picks an entry, not when code sets the index, so the
    // test has to send it itself for the window to react.
    emit w.ComboBox1->activated(1);
    QCOMPARE(w.model()->rowCount(), 4);
    QVERIFY(rowOf(w.model(), u"CFAKT"_s, u"230100227"_s) >= 0);

    // A date change while its box is clear does not reload; ticked, it does.
    t.session.db.exec(
        u"INSERT INTO fakt (CFAKT, VYSTAVENI, ZAOK, MENA) VALUES ('230100228', '2023-05-01', 5, 'CZK')"_s);
    w.DateEdit2->setDate(QDate(2023, 3, 1));
    // The invoice inserted just above would make the count 5 if the list had been read again, so 4
    // proves that the date change alone did nothing.
    QCOMPARE(w.model()->rowCount(), 4);
    w.CheckBox3->click();
    QCOMPARE(w.model()->rowCount(), 1); // 230100224 only
    w.DateEdit2->setDate(QDate(2023, 12, 31));
    // The four from before and the inserted one. With the box ticked, a change of the date now
    // reads the list again by itself.
    QCOMPARE(w.model()->rowCount(), 5);

    // Search: the pick-list of issued invoices under the condition, then the chosen invoice.
    const QString id = t.session.db.scalar(u"SELECT id FROM fakt WHERE CFAKT = '230100224'"_s).toString();
    // The answer is queued before the search starts, because the search asks the picker at once
    // and goes on with what it returns.
    picker.answers << id;
    w.DBGrid1->setCurrentIndex(w.model()->index(0, w.model()->columnOf(u"ODB1"_s)));
    w.PopupMenu1->search(w.model()->columnOf(u"ODB1"_s));
    QCOMPARE(picker.requests.last().mode, 12);
    QCOMPARE(picker.requests.last().caption, u"    vyhledat v ODB1"_s);
    // The picker returned only an id. The window has to find that invoice, make it the current one
    // and load its lines, which the next check sees.
    QCOMPARE(w.currentField(u"CFAKT"_s).toString(), u"230100224"_s);
    QCOMPARE(w.lines()->rowCount(), 1);
}

// Long texts are put into one invoice so that the column widths have something to give way to: the
// name must stay whole, while the street may be cut.
void TstPaymentWindows::balanceColumnsAndSize() {
    TestSession t(u"w_saldo_columns"_s);
    t.db.execFile(fixturePath(u"payments/saldo.sql"_s));
    const QString longName = u"Mezinárodní zasílatelství a logistika Ostrava a.s."_s;
    const QString longStreet = u"Průmyslová zóna Hrabová, Podnikatelská 1234/5"_s;
    t.session.db.exec(u"UPDATE fakt SET ODB1 = ?, ODB2 = ? WHERE CFAKT = '230100224'"_s,
                      {longName, longStreet});
    ScriptedPicker picker;
    {
        // The inner block destroys this window before the next one is built, so the size can only
        // come from what was stored.
        TFsaldo w(t.session, picker);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Only the listed columns, titled as listed, for the eye and for screen readers alike.
        const QList<BalanceColumn> fields = w.balances().gridColumns();
        QCOMPARE(w.model()->columnCount(), fields.size());
        for (int c = 0; c < fields.size(); ++c)
            QCOMPARE(w.model()->headerData(c, Qt::Horizontal).toString(), fields[c].title);
        QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(w.DBGrid1);
        // Screen readers get the grid through this interface, so its column count is checked
        // separately from that of the model.
        QVERIFY(grid && grid->tableInterface());
        QCOMPARE(grid->tableInterface()->columnCount(), int(fields.size()));
        QCOMPARE(w.payments()->columnCount(), 4); // saldo_b.Id only behind the rows
        QCOMPARE(w.lines()->columnCount(), 4);
        // The id the statement reads still finds rows.
        QVERIFY(!w.currentField(u"id"_s).toString().isEmpty());

        // Names, numbers, accounts and amounts whole; a long street line gives way, whole in a tooltip.
        QVERIFY_COLUMNS_WHOLE(*w.DBGrid1, u"CFAKT"_s, u"ICO"_s, u"ODB1"_s, u"UCET"_s, u"zaokrouhleno"_s,
                              u"uhrazeno"_s, u"kurz"_s, u"VYSTAVENI"_s);
        const int street = w.model()->columnOf(u"ODB2"_s);
        QVERIFY(!columnShowsWhole(*w.DBGrid1, street));
        const QModelIndex cut = w.model()->index(rowOf(w.model(), u"CFAKT"_s, u"230100224"_s), street);
        // The cell has to be scrolled into view first, or its rectangle would lie outside the
        // viewport and the tooltip event would hit no cell.
        w.DBGrid1->scrollTo(cut);
        const QRect cell = w.DBGrid1->visualRect(cut);
        QHelpEvent help(QEvent::ToolTip, cell.center(), w.DBGrid1->viewport()->mapToGlobal(cell.center()));
        // The event is sent straight to the viewport, which makes the tooltip independent of the
        // pointer position and the hover delay.
        QApplication::sendEvent(w.DBGrid1->viewport(), &help);
        QCOMPARE(QToolTip::text(), longStreet);
        QToolTip::hideText();

        // On a 1366 x 768 screen the amount due and the amount paid are in sight.
        w.resize(1366, 740);
        // Lets the pending resize and layout events run, so that the widths measured below belong
        // to the new size.
        QTest::qWait(0);
        // Column positions are counted from the scrolled view, and the scrollTo above may have
        // moved it. Without going back to the left edge, the check could pass for columns that a
        // user does not see at first.
        w.DBGrid1->horizontalScrollBar()->setValue(0);
        for (const QString& f : {u"ZAOK"_s, u"UHRADA"_s}) {
            const int c = w.model()->columnOf(f);
            QVERIFY2(w.DBGrid1->columnViewportPosition(c) + w.DBGrid1->columnWidth(c) <=
                         w.DBGrid1->viewport()->width(),
                     qPrintable(f));
        }
        w.resize(1200, 650);
        w.reject();
    }
    // The size it was left in, next time.
    TFsaldo again(t.session, picker);
    // This window is not shown, so the size has to be restored while it is being built.
    QCOMPARE(again.size(), QSize(1200, 650));
}

// The ticked CheckBox1 turns the total buttons into print buttons. What a click hands over is read
// from the recorded program run, and nothing is really started.
void TstPaymentWindows::issuedPrintAndSettings() {
    TestSession t(u"w_saldo_print"_s);
    t.db.execFile(fixturePath(u"payments/saldo.sql"_s));
    ScriptedPicker picker;
    {
        TFsaldo w(t.session, picker);
        w.show();
        // Ticked, nothing selected: the whole selection.
        w.CheckBox1->click();
        // The struck-out text marks that the button now prints; it goes away again when the box is
        // cleared.
        QVERIFY(w.Button1->font().strikeOut());
        // With no row marked, the condition of the list goes to the program unchanged, here "
        // where true" because no filter is set.
        w.DBGrid1->clearSelection();
        w.Button1->click();
        QCOMPARE(t.processes.runs.last().arguments, (QStringList{u"/SEST2"_s, u" where true"_s}));
        QVERIFY(!t.processes.runs.last().hidden && t.processes.runs.last().wait);
        QCOMPARE(t.processes.runs.last().program, t.session.programFolder + u"fosk"_s);
        // Two rows marked: exactly those.
        auto* sel = w.DBGrid1->selectionModel();
        sel->clearSelection();
        // Select without clearing adds each row to the selection, so both invoices stay marked.
        for (const QString& c : {u"230100224"_s, u"230100226"_s})
            sel->select(w.model()->index(rowOf(w.model(), u"CFAKT"_s, c), 0),
                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
        w.Button2->click();
        // The marked rows are added to the condition of the list as a chain of or terms. The
        // leading fixed term lets each row add itself in the same form.
        QCOMPARE(t.processes.runs.last().arguments,
                 (QStringList{u"/SEST4"_s,
                              u" where true AND (cfakt=9 or CFAKT='230100224' or CFAKT='230100226')"_s}));
        w.CheckBox1->click();
        QVERIFY(!w.Button1->font().strikeOut());
        w.CheckBox2->setChecked(true);
        w.DateEdit1->setDate(QDate(2023, 2, 1));
        // Leaving through reject writes the state of the boxes to dorva.ini and the grid layout to
        // saldo.slo, both of which are checked next.
        w.reject();
    }
    IniFile ini(t.file(u"dorva.ini"_s));
    QCOMPARE(ini.readString(u"TFsaldo"_s, u"CheckBox2_Checked"_s, {}), u"True"_s);
    QVERIFY(QFile::exists(t.file(u"saldo.slo"_s)));
    // Restored on the next showing.
    TFsaldo again(t.session, picker);
    again.show();
    QVERIFY(again.CheckBox2->isChecked());
    QCOMPARE(again.DateEdit1->date(), QDate(2023, 2, 1));
    // One invoice fewer than the 5 of the full list, so the restored date and box take part in the
    // query and are not merely shown.
    QCOMPARE(again.model()->rowCount(), 4);
}

// The same window class family for received invoices: it has no second print button, uses its own
// print argument and adds a column for what is already in payment orders.
void TstPaymentWindows::receivedBalance() {
    TestSession t(u"w_saldop"_s);
    t.db.execFile(fixturePath(u"payments/saldo.sql"_s));
    ScriptedPicker picker;
    TFsaldoP w(t.session, picker);
    w.show();
    QCOMPARE(w.windowTitle(), u"přijaté faktury"_s);
    QVERIFY_CONTROLS_NAMED(&w);
    QVERIFY(!w.Button2->isVisible());
    QCOMPARE(w.Button1->text(), u"800 CZK  300 EUR"_s);
    // Wholly in a payment order and still red.
    QVERIFY(red(w.model(), u"D-77"_s));
    QVERIFY(!red(w.model(), u"D-78"_s));
    QCOMPARE(w.model()
                 ->index(rowOf(w.model(), u"CFAKT"_s, u"D-77"_s), w.model()->columnOf(u"PRIKAZANO"_s))
                 .data()
                 .toString(),
             u"800,00"_s);
    w.DBGrid1->setCurrentIndex(w.model()->index(rowOf(w.model(), u"CFAKT"_s, u"D-77"_s), 0));
    QCOMPARE(w.lines()->index(0, 1).data().toString(), u"Praha - Brno"_s);
    w.CheckBox1->click();
    // ClearAndSelect leaves exactly one row marked, whichever row was selected by the steps
    // before.
    w.DBGrid1->selectionModel()->select(w.model()->index(0, 0),
                                        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    w.Button1->click();
    // Received invoices are handed to the print program by id, while issued ones go by their
    // number. The id is read from the raw row because it is not meant for display.
    const QString id = w.model()->raw(0, u"id"_s).toString();
    QCOMPARE(t.processes.runs.last().arguments,
             (QStringList{u"/SEST3"_s, u" where true AND (id=0 or id='"_s + id + u"')"_s}));
}

// "zápis úhrady" on the current invoice: the entry opens on its number; afterwards the list is read
// again and stands on that invoice, with its new paid total and the payment in its grid.
void TstPaymentWindows::paymentFromTheBalance() {
    TestSession t(u"w_saldo_uhrada"_s);
    t.db.execFile(fixturePath(u"payments/saldo.sql"_s));
    ScriptedPicker picker;
    TFsaldo w(t.session, picker);
    showActive(w);
    w.DBGrid1->setCurrentIndex(w.model()->index(rowOf(w.model(), u"CFAKT"_s, u"230100224"_s), 0));
    QCOMPARE(w.payments()->rowCount(), 0);
    QString opened;
    QTimer poll;
    // The click on Button4 below does not return while the entry is open, so the work on the entry
    // is done by this timer, which fires inside the event loop of the modal window.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* u = qobject_cast<TFuhrada*>(QApplication::activeModalWidget());
        // Waiting for the window to become active also runs timers, so this function can be
        // entered again while it is still at work. The number noted in opened, set before the
        // wait, turns those repeats away.
        if (!u || !opened.isEmpty())
            return;
        opened = u->Edit1->text();
        QApplication::setActiveWindow(u);
        if (QTest::qWaitForWindowActive(u)) {
            u->Edit1->setFocus();
            // Leaving the symbol field starts the look-up, which fills the proposed amount; only
            // then can it be replaced and recorded.
            QTest::keyClick(u->Edit1, Qt::Key_Tab);
            u->Edit8->setText(u"500,50"_s);
            u->Button1->click();
        }
        // Runs even when the window did not become active, since an entry left open would keep the
        // click below waiting forever.
        u->Button2->click();
    });
    poll.start(10);
    w.Button4->click();
    QCOMPARE(opened, u"230100224"_s);
    QCOMPARE(w.currentField(u"CFAKT"_s).toString(), u"230100224"_s);
    const int row = rowOf(w.model(), u"CFAKT"_s, u"230100224"_s);
    QCOMPARE(w.model()->index(row, w.model()->columnOf(u"UHRADA"_s)).data().toString(), u"500,50"_s);
    QCOMPARE(w.payments()->rowCount(), 1);
    QCOMPARE(w.payments()->index(0, 1).data().toString(), u"500,50"_s);
    // Only 500,50 of the 2 500,50 due is paid, so 2 000,00 stays open and the invoice stays red.
    QVERIFY(red(w.model(), u"230100224"_s));
    QVERIFY(t.dialogs.calls().isEmpty());
}

// Records two payments on one invoice without closing the window, to show that the fields are
// reset in between and that the second proposal takes the first payment into account.
void TstPaymentWindows::paymentEntryTwoInARow() {
    TestSession t(u"w_uhrada"_s);
    t.db.execFile(fixturePath(u"payments/saldo.sql"_s));
    TFuhrada w(t.session);
    int recorded = 0;
    w.recorded = [&] { ++recorded; };
    w.setVs(u"230100224"_s);
    showActive(w);
    QCOMPARE(QApplication::focusWidget(), w.Edit1);
    // A payment can be recorded only after a successful look-up; the preset symbol alone is not
    // enough.
    QVERIFY(!w.Button1->isEnabled());
    QTest::keyClick(w.Edit1, Qt::Key_Return); // Enter moves on as Tab
    QCOMPARE(w.Edit2->text(), u"Beta a.s."_s);
    QCOMPARE(w.Edit4->text(), u"2\u00a0500,50"_s);
    QCOMPARE(w.Edit8->text(), u"2\u00a0500,50"_s);
    QCOMPARE(w.DateEdit1->date(), QDate(2024, 6, 14));
    QCOMPARE(QApplication::focusWidget(), w.Edit8);
    QVERIFY(w.Button1->isEnabled());
    // The amount is typed with an ordinary space, while the window itself shows no-break spaces.
    // Both forms have to be understood.
    w.Edit8->setText(u"1 000,25"_s);
    w.Edit10->setText(u"77"_s);
    w.Button1->click();
    QCOMPARE(recorded, 1);
    QCOMPARE(w.StatusBar1->currentMessage(), u"Zapsána úhrada 1\u00a0000,25 CZK k faktuře 230100224."_s);
    QVERIFY(w.Edit1->text().isEmpty() && w.Edit2->text().isEmpty());
    QCOMPARE(w.Edit9->text(), u"1"_s);
    QVERIFY(!w.Button1->isEnabled());
    // The second payment, the window still open; the rest proposed is what is left now.
    w.Edit1->setText(u"230100224"_s);
    w.Edit1->setFocus();
    QTest::keyClick(w.Edit1, Qt::Key_Tab);
    // 2 500,50 less the 1 000,25 just recorded leaves 1 500,25.
    QCOMPARE(w.Edit8->text(), u"1\u00a0500,25"_s);
    w.Button1->click();
    // The second entry has an empty document number, so the 77 typed for the first payment was not
    // carried over.
    QCOMPARE(t.session.db
                 .scalar(u"SELECT GROUP_CONCAT(CONCAT(D, '/', CISDOK) ORDER BY Id) FROM saldo_b "
                         "WHERE VS = '230100224'"_s)
                 .toString(),
             u"1000.25/77,1500.25/"_s);
    QCOMPARE(
        t.session.db.scalar(u"SELECT CAST(UHRADA AS CHAR) FROM fakt WHERE CFAKT = '230100224'"_s).toString(),
        u"2500.50"_s);
    QVERIFY(t.dialogs.calls().isEmpty());
}

// The symbol is looked up as the field loses focus, and what happens depends on where the focus
// goes and on whether anything was typed.
void TstPaymentWindows::paymentEntryUnknownSymbol() {
    TestSession t(u"w_uhrada_vs"_s);
    t.db.execFile(fixturePath(u"payments/saldo.sql"_s));
    TFuhrada w(t.session);
    QVERIFY_CONTROLS_NAMED(&w);
    showActive(w);
    // An empty "VS" is left without a word; the first symbol typed is looked up.
    QTest::keyClick(w.Edit1, Qt::Key_Tab);
    QVERIFY(t.dialogs.calls().isEmpty());
    QVERIFY(!w.Button1->isEnabled());
    w.Edit1->setFocus();
    // The typed text is taken literally: with a leading zero, the invoice 230100224 is not found.
    QTest::keyClicks(w.Edit1, u"0230100224"_s);
    QTest::keyClick(w.Edit1, Qt::Key_Tab);
    QCOMPARE(t.dialogs.calls().size(), 1);
    QCOMPARE(t.dialogs.last().text, u"tento VS nenalezen"_s);
    QVERIFY(w.Edit1->text().isEmpty());
    // The cleared field gets the focus back, so the next symbol can be typed right away.
    QCOMPARE(QApplication::focusWidget(), w.Edit1);
    // Towards "zpět": no look-up, no message.
    w.Edit1->setText(u"999"_s);
    // The focus change alone would start a look-up of 999 and a second message. The count of 1
    // shows that going to the closing button does not.
    w.Button2->setFocus(Qt::MouseFocusReason);
    QCOMPARE(t.dialogs.calls().size(), 1);
}

void TstPaymentWindows::paymentEntryFromTheMenu() {
    // Two payments from "Zápis úhrady" of the main menu: the order list is reloaded once, after
    // the window has closed, back on the same order.
    TestSession t(u"w_uhrada_menu"_s);
    t.db.execFile(fixturePath(u"payments/saldo.sql"_s));
    QMainWindow main;
    QAction* action = nullptr;
    // The four actions get their object names before wireBalances is called. The loop leaves
    // action on the last one, which is the one triggered below.
    for (const QString& name : {u"SaldoVF"_s, u"SaldoPF"_s, u"UhradaZBanky"_s, u"ZapisUhrady"_s}) {
        action = main.menuBar()->addAction(name);
        action->setObjectName(name);
    }
    ListHost list;
    wireBalances(main, t.session, list);
    QStringList whileOpen;
    bool ran = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* w = qobject_cast<TFuhrada*>(QApplication::activeModalWidget());
        if (!w || ran)
            return;
        // Set before the wait, because the wait lets the timer fire again while this call is still
        // running.
        ran = true;
        // The keys reach the look-up only once the window is the active one.
        QApplication::setActiveWindow(w);
        if (!QTest::qWaitForWindowActive(w)) {
            // The window is closed before the failure is reported. QFAIL leaves only this
            // function, and a window still open would keep trigger from returning.
            w->Button2->click();
            QFAIL("payment window not active");
        }
        // The number comes from the current order of the list, through currentValue of ListHost.
        QCOMPARE(w->Edit1->text(), u"230100224"_s);
        for (int i = 0; i < 2; ++i) {
            w->Edit1->setText(u"230100224"_s);
            w->Edit1->setFocus();
            QTest::keyClick(w->Edit1, Qt::Key_Tab);
            w->Edit8->setText(u"100,00"_s);
            w->Button1->click();
        }
        // A copy taken while the window is still open, to prove later that two recorded payments
        // had not reloaded the list by then.
        whileOpen = list.reloaded;
        w->Button2->click();
    });
    poll.start(10);
    action->trigger();
    // Without this check the test could pass although the window never opened and none of the
    // checks inside the timer had run.
    QVERIFY(ran);
    QVERIFY(whileOpen.isEmpty());
    QCOMPARE(list.reloaded, QStringList{u"202300002"_s});
    QCOMPARE(t.session.db.scalar(u"SELECT COUNT(*) FROM saldo_b WHERE VS = '230100224'"_s).toInt(), 2);
}

void TstPaymentWindows::paymentEntryEscape_data() {
    QTest::addColumn<QString>("preset"); // the caller's symbol
    QTest::addColumn<QString>("typed");  // the symbol typed, not yet left
    QTest::addColumn<QString>("amount"); // typed over the proposal after the look-up
    QTest::addColumn<bool>("asks");
    QTest::newRow("nothing typed") << QString() << QString() << QString() << false;
    QTest::newRow("preset symbol, proposal as shown") << u"230100224"_s << QString() << QString() << false;
    QTest::newRow("symbol typed") << QString() << u"230100224"_s << QString() << true;
    QTest::newRow("proposal changed") << u"230100224"_s << QString() << u"100,00"_s << true;
}

// Esc drops no payment being entered: a typed symbol or a changed proposal is asked about, and
// nothing is recorded; the caller's symbol and the proposal as shown are no typing.
void TstPaymentWindows::paymentEntryEscape() {
    // No row has both a preset and a typed symbol, so preset + typed is the expected text of the
    // field in each case.
    QFETCH(QString, preset);
    QFETCH(QString, typed);
    QFETCH(QString, amount);
    QFETCH(bool, asks);
    TestSession t(u"w_uhrada_esc"_s);
    t.db.execFile(fixturePath(u"payments/saldo.sql"_s));
    TFuhrada w(t.session);
    if (!preset.isEmpty())
        w.setVs(preset);
    showActive(w);
    // The field that should hold the keyboard when Esc is pressed: the symbol at first, the amount
    // once the look-up has succeeded.
    QWidget* focus = w.Edit1;
    if (!preset.isEmpty()) {
        QTest::keyClick(w.Edit1, Qt::Key_Tab);
        QCOMPARE(w.Edit2->text(), u"Beta a.s."_s);
        focus = w.Edit8;
    }
    // An empty text sends no key, so this line needs no condition.
    QTest::keyClicks(w.Edit1, typed);
    if (!amount.isEmpty())
        w.Edit8->setText(amount);
    if (asks)
        verifyDiscardAsked(w, focus, t.dialogs, [&] {
            // After the question the entries must be as they were, so the state is checked through
            // this function and not only by the window being open.
            return w.Edit1->text() == preset + typed && (amount.isEmpty() || w.Edit8->text() == amount);
        });
    else
        verifyEscapeClosesUntouched(w, focus, t.dialogs);
    // The helpers check in functions of their own, and a failure there does not stop this test.
    // Without this line the query would run on and could add a second, misleading message.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(t.session.db.scalar(u"SELECT COUNT(*) FROM saldo_b WHERE VS = '230100224'"_s).toInt(), 0);
}

// Goes through the import from an empty source folder to a processed file. The messages are
// checked in the order a user could meet them: no file found, no file chosen, processed.
void TstPaymentWindows::statementImportWindow() {
    TestSession t(u"w_zbanky"_s);
    t.db.execFile(fixturePath(u"payments/saldo.sql"_s));
    QTemporaryDir source;
    {
        TFzbanky w(t.session);
        w.show();
        QVERIFY_CONTROLS_NAMED(&w);
        QCOMPARE(w.windowTitle(), u"Zpracování výpisu z banky"_s);
        // Opening the window is enough to create the folder in which processed files are kept.
        QVERIFY(QDir(t.file(u"GPC_ZAL"_s)).exists());
        QCOMPARE(w.DirectoryEdit1->text(), u"Vyberte zdroj"_s);
        w.DirectoryEdit1->setText(source.path());
        w.Button1->click();
        QCOMPARE(t.dialogs.last().text, u"soubor z banky nenalezen"_s);
        w.reject();
    }
    IniFile ini(t.file(u"dorva.ini"_s));
    // The chosen folder is stored on closing even though the search in it found nothing, and the
    // second window starts with it.
    QCOMPARE(ini.readString(u"TFzbanky"_s, u"DirectoryEdit1_Text"_s, {}), source.path());

    QStringList lines{gpc::header(u"0000000123456789"_s, u"012"_s, u"010723"_s)};
    gpc::Item item;
    // The file carries the symbol filled up to ten digits. The import finds invoice 230100224 by
    // it, unlike the payment entry, which takes a leading zero literally.
    item.vs10 = u"0230100224"_s;
    // The amount is in hundredths without a decimal point, so 000000250050 is 2500.50, the full
    // amount of the invoice.
    item.amount12 = u"000000250050"_s;
    lines << gpc::item(item);
    gpc::write(source.filePath(u"b.gpc"_s), gpc::bytes(lines));
    // A file of another type in the same folder: the count of 1 below shows that the list leaves
    // it out.
    gpc::write(source.filePath(u"a.txt"_s), "x");
    TFzbanky w(t.session);
    w.show();
    QCOMPARE(w.DirectoryEdit1->text(), source.path());
    w.Button2->click();
    QCOMPARE(t.dialogs.last().text, u"nebyl označen soubor úhrad z banky"_s);
    w.Button1->click();
    QCOMPARE(w.FileListBox1->count(), 1);
    // The listed files export like any grid: the list's name over them.
    QTemporaryDir exports;
    const QString csv = exports.filePath(u"soubory.csv"_s);
    QVERIFY(GridExportMenu::exportTo(*w.FileListBox1, t.session, GridExport::Format::CsvUtf8, csv));
    QFile written(csv);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // The bytes are compared, so the UTF-8 mark at the start, the title line and the CRLF line
    // ends are all part of the check.
    QCOMPARE(written.readAll(), QByteArray("\xEF\xBB\xBFsoubory výpisů\r\nb.gpc\r\n"));
    w.FileListBox1->setCurrentRow(0);
    // The answer has to be ready before the click, because processing opens a box that is answered
    // with OK.
    t.dialogs.answer(mrOk);
    w.Button2->click();
    QCOMPARE(t.dialogs.last().text, u"soubor z banky zpracován"_s);
    QCOMPARE(w.FileListBox1->count(), 0);
    QCOMPARE(t.processes.runs.last().arguments, (QStringList{u"/VYPIS"_s, u"DU"_s}));
    // The processed file is moved and not copied: it is in GPC_ZAL, gone from the source, and its
    // row has left the list, so the same statement is not offered twice.
    QVERIFY(QFile::exists(t.file(u"GPC_ZAL/b.gpc"_s)));
    QVERIFY(!QFile::exists(source.filePath(u"b.gpc"_s)));
    QCOMPARE(
        t.session.db.scalar(u"SELECT CAST(UHRADA AS CHAR) FROM fakt WHERE CFAKT = '230100224'"_s).toString(),
        u"2500.50"_s);
}

// Widgets need a QApplication, which this main creates before the tests run.
QTEST_MAIN(TstPaymentWindows)
#include "tst_paymentwindows.moc"
