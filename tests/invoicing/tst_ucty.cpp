/*
 * Checks the editing of the bank accounts with their currencies and rates in faktbu, from the
 * store through the editor to the window. Rows are loaded from the table into the editor, changed
 * there or in the grid, and written back when saved; a refused save leaves the table untouched.
 * The tests compare the table before and after as text. Rates come from a local HTTPS server that
 * is started once for the whole class, and dialogs are answered from a script that has to be
 * filled before the action that asks.
 */
#include "AccessibleNames.h"
#include "DiscardQuestion.h"
#include "HttpsTestServer.h"
#include "TestSession.h"
#include "invoicing/BankAccountsEditor.h"
#include "invoicing/BankAccountsStore.h"
#include "invoicing/ui/TFucty.h"

#include "core/OrderListHost.h"
#include "invoicing/ui/wire.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// The tests address rows by position and count on this order: row 0 is CZK with rate 1, row 1 is
// EUR with rate 25.125.
const QString kRows =
    u"INSERT INTO faktbu (id, BANKA, UCET, IBAN, BIC, MENA, KURZ) VALUES "
    "(1, 'KB', '208-6613095841/0100', 'CZ5801000002086613095841', 'KOMBCZPP', 'CZK', 1), "
    "(2, 'KB', '43-1234567890/0100', 'CZ1201000000431234567890', 'KOMBCZPP', 'EUR', 25.125)"_s;

// faktbu as "id|BANKA|UCET|IBAN|BIC|MENA|KURZ" lines in id order.
QStringList table(TestSession& t) {
    QStringList lines;
    QSqlQuery q = t.session.db.select(
        u"SELECT id, BANKA, UCET, IBAN, BIC, MENA, CAST(KURZ AS CHAR) FROM faktbu ORDER BY id"_s);
    // Empty columns keep their place between the bars, so a row without IBAN and BIC shows "|||"
    // before its currency. The rate is cast to text to show the decimal places as stored.
    while (q.next()) {
        QStringList f;
        for (int c = 0; c < 7; ++c)
            f << q.value(c).toString();
        lines << f.join(u'|');
    }
    return lines;
}

// An order list without a current order, enough for wiring the menu, as the bank accounts do not
// depend on an order.
class NoList : public OrderListHost {
public:
    QString currentCisloc() const override { return {}; }
    QVariant currentValue(const QString&) const override { return {}; }
    void reloadAndMoveTo(const QString&) override {}
};

// Sets the text on the item itself, without opening a cell editor. The row and the column have to
// exist in the grid.
void setCell(TFucty& w, int row, int column, const QString& text) {
    w.DBGrid1->item(row, column)->setText(text);
}

// A cell of the editor's rows by the grid's column.
QString& cell(BankAccountRow& r, int column) {
    QString* const cells[] = {&r.banka, &r.ucet, &r.iban, &r.bic, &r.mena, &r.kurz};
    return *cells[column];
}

// The window over its own store and editor, as the menu command makes it.
struct Window {
    explicit Window(TestSession& t, QWidget* parent = nullptr)
        : store(t.session.db), editor(t.session, store), w(t.session, editor, parent) {}
    BankAccountsStore store;
    BankAccountsEditor editor;
    TFucty w;
};

using Column = BankAccountsEditor::Column;

} // namespace

// The bank-account table written as a whole in one transaction, the editor's rows and checks
// without a window, and the window offscreen: edits, new and deleted rows, a currency twice
// refused, the ČNB rate fetched into the EUR row.
class TstUcty : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void storeWritesRowsAsAWhole();
    void refusedRowsWriteNothing_data();
    void refusedRowsWriteNothing();
    void editorRowsInsertedAndDeleted();
    void refusalKeepsWindowOpen();
    void windowShowsAndStoresGrid();
    void closingWithoutSavingStoresNothing_data();
    void closingWithoutSavingStoresNothing();
    void cnbRateIntoEurRow();
    void failedCnbFetchLeavesRate();
    void menuOpensWindow();
    void staysOnScreenOverSmallMainWindow();
    void resizedAndKeptSize();

private:
    // Appends the section, so the settings already in the file stay. The certificate file is that
    // of the test server, whose HTTPS connection would not be accepted otherwise. The file is
    // closed, and so written out, when the function returns; call this before the rate is fetched.
    void writeKurzy(TestSession& t, const QString& url) {
        QFile ini(t.file(u"dorva.ini"_s));
        QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Append));
        ini.write(u"[Kurzy]\r\nURL=%1\r\nCAFile=%2\r\n"_s.arg(url, certs_.caFile()).toUtf8());
    }

    TestCertificates certs_;
    HttpsTestServer server_;
};

// Qt Test runs this once before the other tests. The certificates have to exist before the server
// starts with them, and the map tells the server which fixture to answer with.
void TstUcty::initTestCase() {
    clearProxyEnvironment();
    QVERIFY(certs_.make());
    QVERIFY(server_.start(certs_));
    server_.writeMap({u"200 * "_s + fixturePath(u"invoicing/cnb_denni_kurz.txt"_s)});
}

void TstUcty::storeWritesRowsAsAWhole() {
    TestSession t(u"ucty_store"_s);
    t.db.execSql(kRows);
    BankAccountsStore store(t.session.db);
    const QList<BankAccountRow> stored = store.load();
    QCOMPARE(stored.size(), 2);
    // The table keeps six decimal places, but the store gives the rate without trailing zeros:
    // 25.125000 is loaded as 25.125 and 1.000000 as 1. The editor then shows it with a decimal
    // comma.
    QCOMPARE(stored[1].kurz, u"25.125"_s);
    QCOMPARE(stored[0].kurz, u"1"_s);
    BankAccountsEditor editor(t.session, store);
    editor.begin();
    QCOMPARE(editor.rows[1].kurz, u"25,125"_s);
    QCOMPARE(editor.currentRow, 0);
    // EUR row edited with a decimal comma and a six-place rate, CZK row deleted, USD row added.
    QList<BankAccountRow>& rows = editor.rows;
    rows[1].kurz = u"24,335123"_s;
    rows[1].banka = u" ČSOB "_s;
    // Removed after the edits above, because the EUR row moves from index 1 to 0 with it.
    rows.removeFirst();
    // The id 0 marks a row that is not in the table yet; the database gives it one.
    rows << BankAccountRow{0, u"Fio"_s, u"2001234567/2010"_s, QString(), QString(), u"usd"_s, u"21,5"_s};
    QVERIFY(editor.save());
    QVERIFY(t.dialogs.calls().isEmpty());
    const QStringList got = table(t);
    QCOMPARE(got.size(), 2);
    QCOMPARE(got[0], u"2|ČSOB|43-1234567890/0100|CZ1201000000431234567890|KOMBCZPP|EUR|24.335123"_s);
    // The new id is not known beforehand, so just the end of the line is compared. The currency
    // was typed as "usd" and is stored in capitals, and 21,5 becomes 21.500000.
    QVERIFY2(got[1].endsWith(u"|Fio|2001234567/2010|||USD|21.500000"_s), qPrintable(got[1]));
}

void TstUcty::refusedRowsWriteNothing_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // Typed in small letters into the CZK row, it still collides with the EUR of the other row, so
    // currencies are compared regardless of case.
    QTest::newRow("currency twice") << 0 << int(Column::MENA) << u"eur"_s
                                    << u"Měna EUR je v tabulce dvakrát"_s;
    // Messages count rows from 1, so index 1 is "Řádek 2". A lone space counts as empty.
    QTest::newRow("no currency") << 1 << int(Column::MENA) << u" "_s << u"Řádek 2 nemá vyplněnou měnu"_s;
    QTest::newRow("rate not a number") << 1 << int(Column::KURZ) << u"25.1x"_s << u"kurz „25.1x“ není"_s;
    QTest::newRow("rate negative") << 1 << int(Column::KURZ) << u"-1"_s << u"není kladné číslo"_s;
    // 30 characters are one more than the column holds.
    QTest::newRow("IBAN too long") << 0 << int(Column::IBAN) << QString(30, u'1')
                                   << u"Řádek 1: IBAN smí mít nejvýše 29 znaků."_s;
    // The widths are the schema's, with their Czech plural.
    QTest::newRow("currency too long")
        << 1 << int(Column::MENA) << u"EURO"_s << u"Řádek 2: MENA smí mít nejvýše 3 znaky."_s;
}

// Refused by the editor: the message in an error box, the table as it was.
void TstUcty::refusedRowsWriteNothing() {
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(QString, message);
    TestSession t(u"ucty_refused"_s);
    t.db.execSql(kRows);
    const QStringList before = table(t);
    BankAccountsStore store(t.session.db);
    BankAccountsEditor editor(t.session, store);
    editor.begin();
    // A valid change next to the bad one. It must not reach the table either, which a save row by
    // row could let happen.
    editor.rows[1].banka = u"changed"_s;
    cell(editor.rows[row], column) = text;
    QVERIFY(!editor.save());
    QCOMPARE(t.dialogs.calls().size(), 1);
    QCOMPARE(t.dialogs.last().kind, ScriptedDialogs::Kind::ShowError);
    QCOMPARE(t.dialogs.last().caption, u"Baknovní účty, měna, kurz"_s);
    QVERIFY2(t.dialogs.last().text.contains(message), qPrintable(t.dialogs.last().text));
    QCOMPARE(table(t), before);
}

// Insert adds below the current row, Down on the last row adds one, an added row left empty is
// not stored, Ctrl+Delete asks first; no EUR row, no ČNB rate.
void TstUcty::editorRowsInsertedAndDeleted() {
    TestSession t(u"ucty_editor_rows"_s);
    t.db.execSql(kRows);
    BankAccountsStore store(t.session.db);
    BankAccountsEditor editor(t.session, store);
    editor.begin();
    // The current row is 0, so the new one gets index 1, becomes current, and pushes the EUR row
    // to index 2.
    editor.insertRow();
    QCOMPARE(editor.rows.size(), 3);
    QCOMPARE(editor.currentRow, 1);
    QVERIFY(editor.rows[1].mena.isEmpty());
    // Row 1 of three is not the last, so Down adds nothing and returns false. From row 2 below it
    // appends a fourth row and returns true.
    QVERIFY(!editor.down());
    editor.currentRow = 2;
    QVERIFY(editor.down());
    QCOMPARE(editor.rows.size(), 4);
    QCOMPARE(editor.currentRow, 3);
    // Two of the four rows were added and left empty, which leaves the two loaded ones.
    QCOMPARE(editor.rowsToStore().size(), 2);
    t.dialogs.answerNo();
    editor.deleteRow();
    QCOMPARE(editor.rows.size(), 4);
    t.dialogs.answerYes();
    // The last row goes, so the current row has to step back from 3 to 2 to stay inside the list.
    editor.deleteRow();
    QCOMPARE(editor.rows.size(), 3);
    QCOMPARE(editor.currentRow, 2);
    QCOMPARE(t.dialogs.last().text, u"Smazat záznam?"_s);
    QCOMPARE(t.dialogs.last().caption, u"Potvrzení"_s);
    QVERIFY(editor.save());
    QCOMPARE(table(t).size(), 2);

    // Index 2 is the former EUR row, since the empty row at index 1 is still there. Turned into
    // USD, it leaves the list without EUR, and its rate has to stay as it was.
    editor.rows[2].mena = u"USD"_s;
    editor.fetchCnbRate();
    QCOMPARE(t.dialogs.last().text, u"V tabulce není řádek měny EUR."_s);
    QCOMPARE(t.dialogs.last().caption, u"kurz ČNB"_s);
    QCOMPARE(editor.rows[2].kurz, u"25,125"_s);
    QVERIFY(t.dialogs.allAnswered());
}

// Refused in the window: the message shown, the window left open, the table as it was.
void TstUcty::refusalKeepsWindowOpen() {
    TestSession t(u"ucty_refused_window"_s);
    t.db.execSql(kRows);
    const QStringList before = table(t);
    Window u(t);
    u.w.show();
    setCell(u.w, 0, Column::MENA, u"eur"_s);
    u.w.Button1->click();
    QCOMPARE(t.dialogs.calls().size(), 1);
    QVERIFY2(t.dialogs.last().text.contains(u"Měna EUR je v tabulce dvakrát"_s),
             qPrintable(t.dialogs.last().text));
    QVERIFY(u.w.isVisible());
    // The cell keeps the refused text, so the user can correct it instead of typing the row again.
    QCOMPARE(u.w.DBGrid1->item(0, Column::MENA)->text(), u"eur"_s);
    QCOMPARE(table(t), before);
}

void TstUcty::windowShowsAndStoresGrid() {
    TestSession t(u"ucty_window"_s);
    t.db.execSql(kRows);
    Window wRig(t);
    TFucty& w = wRig.w;
    w.show();
    QCOMPARE(w.windowTitle(), u"Baknovní účty, měna, kurz"_s);
    QVERIFY_CONTROLS_NAMED(&w);
    const int widths[] = {250, 220, 200, 110, 40, 70};
    for (int c = 0; c < Column::ColumnCount; ++c)
        QCOMPARE(w.DBGrid1->columnWidth(c), widths[c]);
    QCOMPARE(w.DBGrid1->rowCount(), 2);
    QCOMPARE(w.DBGrid1->item(1, Column::KURZ)->text(), u"25,125"_s);
    QCOMPARE(w.DBGrid1->item(0, Column::MENA)->textAlignment(), int(Qt::AlignCenter));
    // A cell's editor takes what its column of faktbu holds.
    for (const auto& [column, length] :
         {std::pair{1, 30}, std::pair{2, 29}, std::pair{int(Column::MENA), 3}}) {
        w.DBGrid1->setFocus();
        w.DBGrid1->setCurrentCell(0, column);
        // The open cell editor is a QLineEdit below the grid, which is how findChild gets at it
        // and its maxLength.
        w.DBGrid1->editItem(w.DBGrid1->item(0, column));
        auto* cell = w.DBGrid1->findChild<QLineEdit*>();
        QVERIFY(cell);
        QCOMPARE(cell->maxLength(), length);
        QTest::keyClick(cell, Qt::Key_Escape);
        // Qt deletes a closed cell editor later, from the event loop. Without this wait the next
        // round could find the old editor and compare the wrong length.
        QTRY_VERIFY(!w.DBGrid1->findChild<QLineEdit*>());
    }

    // A rate typed into an open cell editor is taken by "Uložit"; Insert adds a row below, an
    // empty added row is not stored.
    w.DBGrid1->setFocus();
    w.DBGrid1->setCurrentCell(1, Column::KURZ);
    w.DBGrid1->editItem(w.DBGrid1->item(1, Column::KURZ));
    auto* editor = w.DBGrid1->findChild<QLineEdit*>();
    QVERIFY(editor);
    // Selects the old text first, so that the typed rate replaces "25,125" instead of being added
    // to it.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, u"24,5"_s);
    // The cell editor is still open at the click, so saving has to take over its text first;
    // otherwise the old rate would be stored.
    w.Button1->click();
    QVERIFY(!w.isVisible());
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QVERIFY(t.dialogs.calls().isEmpty());
    QCOMPARE(table(t).value(1), u"2|KB|43-1234567890/0100|CZ1201000000431234567890|KOMBCZPP|EUR|24.500000"_s);

    // A new window over the same table, which loads what the first one stored.
    Window againRig(t);
    TFucty& again = againRig.w;
    again.show();
    again.DBGrid1->setFocus();
    again.DBGrid1->setCurrentCell(1, 0);
    // The current row is the last of two, so the new one below it is row 2. It stays empty and is
    // dropped when saving.
    QTest::keyClick(again.DBGrid1, Qt::Key_Insert);
    QCOMPARE(again.DBGrid1->rowCount(), 3);
    QCOMPARE(again.DBGrid1->currentRow(), 2);
    again.Button1->click();
    QCOMPARE(table(t).size(), 2);

    // Ctrl+Delete asks and removes the row.
    Window thirdRig(t);
    TFucty& third = thirdRig.w;
    third.show();
    third.DBGrid1->setFocus();
    third.DBGrid1->setCurrentCell(0, 0);
    // The answer is queued first because the key press does not return before the question is
    // answered.
    t.dialogs.answerYes();
    QTest::keyClick(third.DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(third.DBGrid1->rowCount(), 1);
    third.Button1->click();
    QCOMPARE(table(t).size(), 1);
    QVERIFY(table(t).value(0).startsWith(u"2|"_s));
}

void TstUcty::closingWithoutSavingStoresNothing_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("rowsLeft");
    QTest::addColumn<bool>("asks");
    QTest::newRow("nothing") << u""_s << 2 << false;
    QTest::newRow("rate typed") << u"rate"_s << 2 << true;
    // The grid has a third row, but an empty one would not be stored, so nothing is lost by
    // closing and no question is asked.
    QTest::newRow("empty row added") << u"insert"_s << 3 << false;
    QTest::newRow("row deleted") << u"delete"_s << 1 << true;
}

// Esc or the close box stores nothing; rows changed are dropped only after the question.
void TstUcty::closingWithoutSavingStoresNothing() {
    QFETCH(QString, change);
    QFETCH(int, rowsLeft);
    QFETCH(bool, asks);
    TestSession t(u"ucty_close"_s);
    t.db.execSql(kRows);
    const QStringList before = table(t);
    Window wRig(t);
    TFucty& w = wRig.w;
    w.show();
    if (change == u"rate")
        setCell(w, 1, Column::KURZ, u"30"_s);
    if (change == u"insert")
        QTest::keyClick(w.DBGrid1, Qt::Key_Insert);
    if (change == u"delete") {
        // This answers the question about deleting. The question about dropping the changes comes
        // later and is handled by verifyDiscardAsked.
        t.dialogs.answerYes(); // "Smazat záznam?"
        QTest::keyClick(w.DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
    }
    QCOMPARE(w.DBGrid1->rowCount(), rowsLeft);
    if (asks)
        verifyDiscardAsked(w, w.DBGrid1, t.dialogs, [&] {
            return w.DBGrid1->rowCount() == rowsLeft &&
                   (change != u"rate" || w.DBGrid1->item(1, Column::KURZ)->text() == u"30"_s);
        });
    else
        verifyEscapeClosesUntouched(w, w.DBGrid1, t.dialogs);
    // A failed check inside a helper returns from that helper alone, so the test has to stop here
    // by itself.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(table(t), before);
}

void TstUcty::cnbRateIntoEurRow() {
    // The session gets a fixed time, so the day in the request to the server is known beforehand.
    TestSession t(u"ucty_cnb"_s, QDateTime(QDate(2026, 12, 18), QTime(14, 35)));
    t.db.execSql(kRows);
    writeKurzy(t, server_.baseUrl() + u"/denni_kurz.txt"_s);
    Window wRig(t);
    TFucty& w = wRig.w;
    w.show();
    w.Button2->click();
    QVERIFY(t.dialogs.calls().isEmpty());
    // The rate is in the grid as soon as the click returns, so the fetch is complete by then. The
    // CZK row keeps its 1.
    QCOMPARE(w.DBGrid1->item(1, Column::KURZ)->text(), u"24,335"_s);
    QCOMPARE(w.DBGrid1->item(0, Column::KURZ)->text(), u"1"_s);
    QCOMPARE(server_.requests().value(0).value(u"target"_s).toString(), u"/denni_kurz.txt?date=18.12.2026"_s);
    // Fetched, not yet stored.
    QVERIFY(table(t).value(1).endsWith(u"|25.125000"_s));
    w.Button1->click();
    QVERIFY(table(t).value(1).endsWith(u"|24.335000"_s));
}

void TstUcty::failedCnbFetchLeavesRate() {
    TestSession t(u"ucty_cnb_fail"_s);
    t.db.execSql(kRows);
    // Port 1 of the local machine, where no server is expected, so the connection fails without
    // any outside network.
    writeKurzy(t, u"https://127.0.0.1:1/denni_kurz.txt"_s);
    Window wRig(t);
    TFucty& w = wRig.w;
    w.show();
    w.Button2->click();
    QCOMPARE(t.dialogs.calls().size(), 1);
    QCOMPARE(t.dialogs.last().kind, ScriptedDialogs::Kind::ShowError);
    QVERIFY(t.dialogs.last().text.contains(u"kurz zůstává beze změny"_s));
    QCOMPARE(w.DBGrid1->item(1, Column::KURZ)->text(), u"25,125"_s);
}

void TstUcty::menuOpensWindow() {
    TestSession t(u"ucty_menu"_s);
    t.db.execSql(kRows);
    QMainWindow main;
    auto* action = main.menuBar()->addAction(u"Kurz, měny"_s);
    // wireInvoicing is handed the main window and not the action, so the action has to be in the
    // menu with its name before the wiring. It starts disabled to show that the wiring enables it.
    action->setObjectName(u"KurzMeny"_s);
    action->setEnabled(false);
    NoList list;
    wireInvoicing(main, t.session, list);
    QVERIFY(action->isEnabled());
    // Stays -1 if no window comes up, so the comparison below fails in that case too.
    int shownRows = -1;
    // Queued before the trigger, because trigger does not return while the modal window is open.
    // The timer fires in that window's event loop, counts the rows and closes it; without reject
    // the test would hang.
    QTimer::singleShot(0, &main, [&] {
        auto* w = qobject_cast<TFucty*>(QApplication::activeModalWidget());
        if (!w)
            return;
        shownRows = w->DBGrid1->rowCount();
        w->reject();
    });
    action->trigger();
    QCOMPARE(shownRows, 2);
    // Created for the opening and gone after it.
    QVERIFY(!main.findChild<TFucty*>());
}

// Centred on a small main window in the screen's corner the window is wider than, it would stand
// partly off the screen ("kurz ČNB" out of reach); it is kept on the screen instead.
void TstUcty::staysOnScreenOverSmallMainWindow() {
    TestSession t(u"ucty_place"_s);
    QWidget main;
    // Centred over a main window 300 wide, a window 900 wide would begin at 150 − 450 = −300, left
    // of the screen area.
    main.setGeometry(QRect(main.screen()->availableGeometry().topLeft(), QSize(300, 200)));
    main.show();
    Window wRig(t, &main);
    TFucty& w = wRig.w;
    w.show();
    const QRect area = w.screen()->availableGeometry();
    // The placement is tested only if the window really is wider than the main one, so this is
    // checked first.
    QVERIFY(w.frameGeometry().width() > main.width());
    QCOMPARE(w.frameGeometry().left(), area.left());
    QCOMPARE(w.frameGeometry().top(), area.top());
    // The middle of the button is converted to screen coordinates, as the area is given in them.
    QVERIFY(area.contains(w.Button2->mapToGlobal(w.Button2->rect().center())));
}

// The user makes the window larger; it opens at that size next time.
void TstUcty::resizedAndKeptSize() {
    TestSession t(u"ucty_size"_s);
    QSize larger;
    {
        // The inner block destroys the first window before the second is created, so the size has
        // to come from what was kept and not from a living window.
        Window wRig(t);
        TFucty& w = wRig.w;
        w.show();
        larger = w.size() + QSize(120, 90);
        w.resize(larger);
        QCOMPARE(w.size(), larger);
        // The grid has to grow with the window, or the added space would be of no use.
        QVERIFY(w.DBGrid1->height() > 200);
        // Closed without saving, which must keep the size all the same.
        w.reject();
    }
    Window againRig(t);
    TFucty& again = againRig.w;
    // Compared before show, so the size is already restored when the window is constructed.
    QCOMPARE(again.size(), larger);
}

// Widgets need a QApplication, which this macro creates before it runs the tests.
QTEST_MAIN(TstUcty)
#include "tst_ucty.moc"
