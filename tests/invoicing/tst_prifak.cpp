#include "AccessibleNames.h"
#include "DiscardQuestion.h"
#include "ScriptedOrderList.h"
#include "ScriptedPicker.h"
#include "TestSession.h"
#include "invoicing/ReceivedInvoiceCommand.h"
#include "invoicing/ReceivedInvoiceEditor.h"
#include "invoicing/ui/TFprifak.h"
#include "invoicing/ui/wire.h"
#include "payments/ui/wire.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// The window on the working row of an order, prepared by the command.
struct Fixture {
    explicit Fixture(const QString& name, const QString& cisloc = u"202400015"_s) : t(name) {
        t.db.execFile(fixturePath(u"invoicing/received.sql"_s));
        QVERIFY(command.prepare(cisloc));
        w.FormShow();
        w.show();
    }
    void type(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    TestSession t;
    ScriptedPicker picker;
    ReceivedInvoiceStore store{t.session.db, t.session.cisloPC};
    ReceivedInvoiceEditor editor{t.session, store, picker};
    ReceivedInvoiceCommand command{t.session, store};
    TFprifak w{t.session, editor};
};

} // namespace

// The received-invoice window offscreen: what is typed reaches the editor and the editor's state
// the controls (amounts both ways, due date, carrier chosen, none or typed, the IBAN, the
// confirmation and the write); the menu commands wired.
class TstPrifak : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void writesNewInvoice();
    void checksBeforeWrite();
    void fieldsHoldWhatTheirColumnsHold();
    void carrierChosenNoneOrTyped();
    void dueDateFollowsReceivedAndDays();
    void closingLeavesNoBox();
    void escapeAsksBeforeDroppingTyping();
    void menuCommandsWired();
};

void TstPrifak::writesNewInvoice() {
    Fixture f(u"tfprifak_write"_s);
    QCOMPARE(f.w.windowTitle(), u"Přijatá faktura"_s);
    QCOMPARE(f.w.CheckBox1->text(), u"účet zkontrolován, uložit u dopravce KOV1 / 3"_s);
    QVERIFY(!f.w.CheckBox1->isChecked());
    QVERIFY(!f.w.Button3->isEnabled());
    QCOMPARE(f.w.ComboBox1->currentText(), u"dph 21"_s);
    QCOMPARE(f.w.DBEdit11->text(), u"1\u00a0000,00"_s);
    QCOMPARE(f.w.DBEdit17->text(), u"1\u00a0210,00"_s);
    QCOMPARE(f.w.DBEdit9->text(), u"240100001"_s);
    QVERIFY_CONTROLS_NAMED(&f.w);
    f.type(f.w.DBEdit17, u"1000"_s);
    QCOMPARE(f.w.DBEdit11->text(), u"826,45"_s);
    // "dph 0" chosen from the keyboard.
    f.w.ComboBox1->setFocus();
    QTest::keyClick(f.w.ComboBox1, Qt::Key_Up);
    QCOMPARE(f.w.ComboBox1->currentText(), u"dph 0"_s);
    QCOMPARE(f.w.DBEdit17->text(), u"826,45"_s);
    QTest::keyClick(f.w.ComboBox1, Qt::Key_Down);
    f.type(f.w.DBEdit11, u"1000,00"_s);
    QCOMPARE(f.w.DBEdit17->text(), u"1\u00a0210,00"_s);

    f.type(f.w.DBEdit15, u"KD-55"_s);
    f.w.DBEdit10->setText(u"2000145399/0800"_s);
    f.w.Button1->click();
    QCOMPARE(f.w.DBEdit12->text(), u"CZ7908000000002000145399"_s);
    f.w.CheckBox1->setChecked(true);
    QVERIFY(f.w.Button3->isEnabled());
    f.w.Button3->click();
    QVERIFY(!f.w.isVisible());
    QCOMPARE(f.t.session.db
                 .scalar(u"SELECT CONCAT_WS('|', CFAKT, UCET, IBAN, CAST(NC AS CHAR), CAST(NCSD AS CHAR)) "
                         "FROM pri_fakt WHERE CISLOC = '202400015'"_s)
                 .toString(),
             u"KD-55|2000145399/0800|CZ7908000000002000145399|1000.00|1210.00"_s);
    QCOMPARE(f.t.session.db.scalar(u"SELECT UCET FROM dopravce WHERE id = 3"_s).toString(),
             u"2000145399/0800"_s);
    QVERIFY(f.t.dialogs.calls().isEmpty());
}

// A carrier of 122 characters typed or pasted is cut to what pri_fakt.D_ADRESA holds.
void TstPrifak::fieldsHoldWhatTheirColumnsHold() {
    Fixture f(u"tfprifak_limits"_s);
    f.w.DBEdit3->clear();
    f.w.DBEdit3->insert(QString(122, u'a'));
    QCOMPARE(f.w.DBEdit3->text().size(), 90);
    QCOMPARE(f.w.DBEdit15->maxLength(), 10);
    QCOMPARE(f.w.DBEdit12->maxLength(), 29);
}

void TstPrifak::checksBeforeWrite() {
    Fixture f(u"tfprifak_checks"_s);
    f.w.CheckBox1->setChecked(true);
    f.w.Button3->click();
    QCOMPARE(f.t.dialogs.last().text, u"Není vyplněn VS"_s);
    QCOMPARE(f.t.dialogs.last().caption, u"Pozor"_s);
    QCOMPARE(f.t.dialogs.last().kind, ScriptedDialogs::Kind::ShowInfo);
    f.w.DBEdit15->setText(u"1"_s);
    f.w.DBEdit10->setText(u"2000145398/0800"_s);
    f.w.Button3->click();
    QVERIFY2(f.t.dialogs.last().text.contains(u"modulo 11"_s), qPrintable(f.t.dialogs.last().text));
    QVERIFY(f.w.isVisible());
    QCOMPARE(f.t.session.db.scalar(u"SELECT COUNT(*) FROM pri_fakt WHERE CISLOC = '202400015'"_s).toInt(), 0);
    // The IBAN of such an account is refused, not computed.
    f.w.DBEdit12->setText(u"CZ00"_s);
    f.w.Button1->click();
    QCOMPARE(f.t.dialogs.last().kind, ScriptedDialogs::Kind::ShowError);
    QCOMPARE(f.w.DBEdit12->text(), u"CZ00"_s);
    f.w.DBEdit10->clear();
    f.w.Button3->click();
    QCOMPARE(f.t.dialogs.last().text, u"Není vyplněn účet"_s);
    f.w.reject();
}

void TstPrifak::carrierChosenNoneOrTyped() {
    Fixture f(u"tfprifak_carrier"_s);
    f.w.CheckBox1->setChecked(true);
    f.picker.answers << u"5"_s;
    f.w.Button16->click();
    QCOMPARE(f.picker.requests.last().mode, 0);
    QCOMPARE(f.picker.requests.last().caption, u"    vyhledat dopravce"_s);
    QCOMPARE(f.w.DBEdit1->text(), u"JIN"_s);
    QCOMPARE(f.w.DBEdit2->text(), u"5"_s);
    QCOMPARE(f.w.DBEdit10->text(), u"2000145399/0800"_s);
    QCOMPARE(f.w.CheckBox1->text(), u"účet zkontrolován, uložit u dopravce JIN / 5"_s);
    QVERIFY(f.w.CheckBox1->isChecked()); // another carrier leaves the confirmation ticked
    // None chosen: detached, the account stays.
    f.w.Button16->click();
    QCOMPARE(f.w.DBEdit2->text(), u"0"_s);
    QVERIFY(f.w.DBEdit1->text().isEmpty());
    QCOMPARE(f.w.CheckBox1->text(), u"účet zkontrolován"_s);
    QCOMPARE(f.w.DBEdit10->text(), u"2000145399/0800"_s);
    // Typing the name detaches and empties the account.
    f.picker.answers << u"3"_s;
    f.w.Button16->click();
    QTest::keyClicks(f.w.DBEdit3, u" X"_s);
    QCOMPARE(f.w.DBEdit2->text(), u"0"_s);
    QVERIFY(f.w.DBEdit10->text().isEmpty() && f.w.DBEdit12->text().isEmpty() &&
            f.w.DBEdit16->text().isEmpty());
    QCOMPARE(f.editor.row.dAdresa, u"Kovář Doprava s.r.o., Plzeň X"_s);
    QVERIFY(f.w.CheckBox1->isChecked());
    f.w.reject();
}

void TstPrifak::dueDateFollowsReceivedAndDays() {
    Fixture f(u"tfprifak_due"_s);
    f.w.DBDateEdit2->setDate(QDate(2024, 6, 1));
    f.w.RxSpinEdit1->setValue(30);
    QCOMPARE(f.w.DBDateEdit3->date(), QDate(2024, 7, 1));
    f.w.DBDateEdit2->setDate(QDate(2024, 6, 11));
    QCOMPARE(f.w.DBDateEdit3->date(), QDate(2024, 7, 11));
    f.w.reject();
}

// "zpět" with a half-typed amount: the window closes without a box about the field it left.
void TstPrifak::closingLeavesNoBox() {
    Fixture f(u"tfprifak_close"_s);
    f.w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.w));
    f.w.DBEdit11->setFocus();
    QTest::keyClicks(f.w.DBEdit11, u"x"_s);
    f.w.Button4->click();
    QVERIFY(!f.w.isVisible());
    QVERIFY2(f.t.dialogs.calls().isEmpty(), qPrintable(f.t.dialogs.calls().value(0).text));
}

// Esc on the untouched invoice closes it; a symbol typed and an amount not yet left are kept
// through No, dropped with Yes and never written.
void TstPrifak::escapeAsksBeforeDroppingTyping() {
    Fixture f(u"tfprifak_escape"_s);
    verifyEscapeClosesUntouched(f.w, f.w.DBEdit15, f.t.dialogs);
    if (QTest::currentTestFailed())
        return;
    f.w.FormShow();
    f.w.show();
    f.w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.w));
    f.w.DBEdit15->setText(u"KD-56"_s);
    // An amount typed and not yet left: the question's box takes the focus from it, as a real
    // one does, yet the amount is taken as when the field is left.
    f.w.DBEdit11->setFocus();
    f.w.DBEdit11->selectAll();
    QTest::keyClicks(f.w.DBEdit11, u"2000"_s);
    f.t.dialogs.setHandler([&](const ScriptedDialogs::Call&) {
        f.w.DBEdit15->setFocus();
        return int(mrNo);
    });
    QTest::keyClick(f.w.DBEdit11, Qt::Key_Escape);
    f.t.dialogs.setHandler({});
    QVERIFY(f.w.isVisible());
    QCOMPARE(f.w.DBEdit11->text(), u"2\u00a0000,00"_s);
    QCOMPARE(f.w.DBEdit17->text(), u"2\u00a0420,00"_s);
    QCOMPARE(QApplication::focusWidget(), f.w.DBEdit11);
    verifyDiscardAsked(f.w, f.w.DBEdit11, f.t.dialogs, [&] {
        return f.w.DBEdit15->text() == u"KD-56"_s && f.w.DBEdit17->text() == u"2\u00a0420,00"_s;
    });
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(f.t.session.db.scalar(u"SELECT COUNT(*) FROM pri_fakt WHERE CFAKT = 'KD-56'"_s).toInt(), 0);
}

void TstPrifak::menuCommandsWired() {
    TestSession t(u"tfprifak_wire"_s);
    t.db.execFile(fixturePath(u"invoicing/received.sql"_s));
    QMainWindow main;
    for (const char* name : {"PrijataFaktura", "PrikazKUhrade"}) {
        auto* a = main.menuBar()->addAction(QString::fromLatin1(name));
        a->setObjectName(QString::fromLatin1(name));
        a->setEnabled(false);
    }
    ScriptedOrderList list;
    wireInvoicing(main, t.session, list);
    wirePayments(main, t.session, list, false);
    for (const char* name : {"PrijataFaktura", "PrikazKUhrade"})
        QVERIFY(main.findChild<QAction*>(QString::fromLatin1(name))->isEnabled());
    auto* prijata = main.findChild<QAction*>(u"PrijataFaktura"_s);
    list.cisloc = u"202400016"_s;
    prijata->trigger();
    QCOMPARE(t.dialogs.last().text, u"Tento doklad není vyfakturován. "_s);
    // "zpět" at the question: no window, no reload.
    list.cisloc = u"202400017"_s;
    t.dialogs.press(u"zpět"_s);
    prijata->trigger();
    QVERIFY(list.reloaded.isEmpty());
    QVERIFY(t.dialogs.allAnswered());
}

QTEST_MAIN(TstPrifak)
#include "tst_prifak.moc"
