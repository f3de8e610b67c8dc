#include "AccessibleNames.h"
#include "DiscardQuestion.h"
#include "PaymentOrderFixture.h"
#include "ScriptedPicker.h"
#include "payments/ui/TFaboKPC.h"
#include "payments/ui/TFprikaz.h"
#include "printer/PdfText.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// The payment-order window over the fixture's editor, the bank files written by their window as
// the program wires them.
struct Fixture : PaymentOrderFixture {
    explicit Fixture(const QString& name) : PaymentOrderFixture(name) {
        abo.setStartDelay(0);
        editor.setBankFiles([this](const BatchFileRequest& r) { abo.run(r); });
    }
    PaymentOrderModel* model() { return &editor.model(); }

    ScriptedPicker picker;
    TFaboKPC abo{t.session};
    TFprikaz w{t.session, editor, picker, false};
};
} // namespace

// The payment-order window offscreen over its editor: what is typed and clicked reaches the editor
// (the limit, the bank, the amounts, F5, the payment date, the buttons) and the editor's state
// reaches the controls; the grid keeps its focus, row and layout. The rules themselves are
// tested on the editor alone (tst_paymentordereditor).
class TstPrikaz : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void showsListAndNamesControls();
    void amountsAndF5();
    void typedAmountKeepsGridFocusAndRow();
    void weekendRefusesListingAndBatch();
    void listingPreview();
    void batchForTheBank();
    void deleteLastBatch();
    void sortSearchLayout();
    void escapeAsksBeforeDroppingAmounts();
};

void TstPrikaz::showsListAndNamesControls() {
    Fixture f(u"tfprikaz_show"_s);
    f.t.session.db.exec(u"INSERT INTO faktbu (BANKA, UCET, IBAN, BIC, MENA, KURZ) VALUES ('KB EUR', "
                        "'43-1234560217/0100', 'CZ7601000000431234560217', 'KOMBCZPP', 'EUR', 25)"_s);
    f.w.show();
    QCOMPARE(f.w.windowTitle(), u"Vytvoření příkazu k úhradě"_s);
    QCOMPARE(f.model()->rowCount(), 2);
    QCOMPARE(f.cell(u"202400002"_s, u"NC"_s).data().toString(), u"1\u00a0000,00"_s);
    QCOMPARE(f.cell(u"202400002"_s, u"NCSD"_s).data().toString(), u"10\u00a0000,00"_s);
    QCOMPARE(f.w.Button4->text(), u"smazat poslední dávku č. 2"_s);
    QCOMPARE(f.w.ComboBox1->currentText(), u"KB CZK"_s);
    QCOMPARE(f.w.Label9->text(), f.bank.path());
    QCOMPARE(f.w.DateEdit2->date(), f.t.clock.today());
    // A later limit lists the invoice due on 20 June.
    f.w.DateEdit1->setDate(QDate(2024, 6, 20));
    QCOMPARE(f.editor.dueBy, QDate(2024, 6, 20));
    QCOMPARE(f.model()->rowCount(), 3);
    // The EUR account: its currency beside the list and the total, its invoices only.
    QCOMPARE(f.w.ComboBox1->count(), 2);
    QCOMPARE(f.w.ComboBox1->itemText(1), u"KB EUR (EUR, SEPA)"_s);
    f.w.ComboBox1->setCurrentIndex(1);
    QCOMPARE(f.w.Label3->text(), u"EUR"_s);
    QCOMPARE(f.w.Label7->text(), u"EUR"_s);
    QCOMPARE(f.model()->rowCount(), 1);
    QVERIFY_CONTROLS_NAMED(&f.w);
    QVERIFY_CONTROLS_NAMED(&f.abo);
    f.w.reject();
}

void TstPrikaz::amountsAndF5() {
    Fixture f(u"tfprikaz_amounts"_s);
    f.w.show();
    QVERIFY(f.model()->setData(f.cell(u"202400002"_s, u"PC"_s), u"500"_s));
    QCOMPARE(f.w.Label5->text(), u"1"_s);
    QCOMPARE(f.w.Label6->text(), u"500,00"_s);
    // No supplier account: refused, the amount stays 0.
    QVERIFY(!f.model()->setData(f.cell(u"202400003"_s, u"PC"_s), u"300"_s));
    QCOMPARE(f.t.dialogs.last().text, u"Nelze. Není bankovní účet"_s);
    QCOMPARE(f.cell(u"202400003"_s, u"PC"_s).data().toString(), u"0,00"_s);
    QVERIFY(!(f.model()->flags(f.cell(u"202400002"_s, u"NCSD"_s)) & Qt::ItemIsEditable));
    // F5 on the row: the whole rest.
    f.w.DBGrid1->setCurrentIndex(f.cell(u"202400002"_s, u"D_ADRESA"_s));
    QTest::keyClick(f.w.DBGrid1, Qt::Key_F5);
    QCOMPARE(f.cell(u"202400002"_s, u"PC"_s).data().toString(), u"1\u00a0000,00"_s);
    QCOMPARE(f.w.Label6->text(), u"1\u00a0000,00"_s);
    f.w.DBGrid1->setCurrentIndex(f.cell(u"202400003"_s, u"D_ADRESA"_s));
    QTest::keyClick(f.w.DBGrid1, Qt::Key_F5);
    QCOMPARE(f.t.dialogs.last().text, u"Nelze. Není bankovní účet"_s);
    f.w.reject();
}

// An amount typed into "příkaz F5" and Enter: the grid keeps the keyboard and its current row,
// Down moves on and F5 acts there; no editor is torn away from the view.
void TstPrikaz::typedAmountKeepsGridFocusAndRow() {
    QTest::failOnWarning(QRegularExpression(u"closeEditor|commitData|editor"_s));
    Fixture f(u"tfprikaz_typed"_s);
    f.w.show();
    f.w.DateEdit1->setDate(QDate(2024, 6, 20)); // three invoices
    QApplication::setActiveWindow(&f.w);
    QVERIFY(QTest::qWaitForWindowActive(&f.w));
    const QModelIndex pc = f.cell(u"202400002"_s, u"PC"_s);
    f.w.DBGrid1->setFocus();
    f.w.DBGrid1->setCurrentIndex(pc);
    QTest::keyClick(f.w.DBGrid1, Qt::Key_5); // any key opens the editor with it
    QWidget* editor = QApplication::focusWidget();
    QVERIFY(editor && editor != f.w.DBGrid1);
    QTest::keyClicks(editor, u"00"_s);
    QTest::keyClick(editor, Qt::Key_Return); // committed on the next turn of the event loop
    QTRY_COMPARE(QApplication::focusWidget(), f.w.DBGrid1);
    QCOMPARE(f.w.DBGrid1->currentIndex(), pc);
    QCOMPARE(pc.data().toString(), u"500,00"_s);
    QCOMPARE(f.w.Label6->text(), u"500,00"_s);
    QTest::keyClick(f.w.DBGrid1, Qt::Key_Down); // past the invoice without an account
    QTest::keyClick(f.w.DBGrid1, Qt::Key_Down);
    const int next = f.rowOf(u"202400004"_s);
    QCOMPARE(f.w.DBGrid1->currentIndex().row(), next);
    const QString nextRest = f.model()->index(next, pc.column() - 1).data().toString();
    QTest::keyClick(f.w.DBGrid1, Qt::Key_F5);
    QCOMPARE(QApplication::focusWidget(), f.w.DBGrid1);
    QCOMPARE(f.w.DBGrid1->currentIndex().row(), next);
    QCOMPARE(f.model()->index(next, pc.column()).data().toString(), nextRest);
    QCOMPARE(pc.data().toString(), u"500,00"_s);
    QCOMPARE(f.w.Label6->text(), u"3\u00a0500,00"_s);
    f.w.reject();
}

void TstPrikaz::weekendRefusesListingAndBatch() {
    Fixture f(u"tfprikaz_weekend"_s);
    f.w.show();
    f.model()->setData(f.cell(u"202400002"_s, u"PC"_s), u"500"_s);
    f.w.DateEdit2->setDate(QDate(2024, 6, 16));
    for (QPushButton* b : {f.w.Button1, f.w.Button2}) {
        f.t.dialogs.clear();
        f.t.dialogs.answer(mrAbort);
        b->click();
        QCOMPARE(f.t.dialogs.calls().size(), 1);
        const ScriptedDialogs::Call& c = f.t.dialogs.last();
        QCOMPARE(c.text, u"chybné datum úhrady (víkend)"_s);
        QCOMPARE(c.type, MsgType::Error);
        QCOMPARE(c.buttons, MsgButtons(mbAbort));
    }
    QCOMPARE(f.store.lastBatch(), 2);
    f.w.reject();
}

void TstPrikaz::listingPreview() {
    Fixture f(u"tfprikaz_opis"_s);
    QDir().mkpath(f.t.file(u"fr3"_s));
    QVERIFY(QFile::copy(QStringLiteral(DORVA_SOURCE_DIR "/fr3/prik1.html"), f.t.file(u"fr3/prik1.html"_s)));
    QTemporaryDir preview;
    qputenv("FOSK_PREVIEW_TO", preview.path().toUtf8());
    f.w.show();
    f.model()->setData(f.cell(u"202400002"_s, u"PC"_s), u"750.5"_s);
    f.w.DateEdit2->setDate(QDate(2024, 6, 17));
    f.w.Button1->click();
    qunsetenv("FOSK_PREVIEW_TO");
    // The listing's preview, of the amount and the payment date typed here.
    const QString text = pdfText(preview.filePath(u"prik1.pdf"_s)).replace(QChar(0x00A0), u' ');
    for (const QString& s :
         {u"Opis připraveného příkazu k úhradě - splatnost 17.6.2024"_s, u"Beta Doprava"_s, u"750,50"_s})
        QVERIFY2(text.contains(s), qPrintable(s + u" in: "_s + text));
    f.w.reject();
}

void TstPrikaz::batchForTheBank() {
    Fixture f(u"tfprikaz_batch"_s);
    f.w.show();
    f.model()->setData(f.cell(u"202400002"_s, u"PC"_s), u"1000"_s);
    f.w.DateEdit2->setDate(QDate(2024, 6, 17));
    f.t.dialogs.clear();
    f.t.dialogs.answer(mrOk);
    f.w.Button2->click();
    QStringList texts;
    for (const auto& c : f.t.dialogs.calls())
        texts << c.text;
    QCOMPARE(texts, (QStringList{u"počet 1 částka 1\u00a0000,00  CZK\rdatum 17.6.2024\rbanka KB CZK"_s,
                                 u"abo.kpc"_s, u"zapsano"_s}));
    // The bank-file window wrote the batch.
    QVERIFY(f.abo.written());
    QCOMPARE(f.abo.writtenFile(), f.bank.filePath(u"0100_240614_1030.kpc"_s));
    QVERIFY(QFile::exists(f.abo.writtenFile()));
    // Stored, and the list starts again: the invoice is covered now.
    QCOMPARE(f.store.lastBatch(), 3);
    QCOMPARE(f.w.Button4->text(), u"smazat poslední dávku č. 3"_s);
    QCOMPARE(f.rowOf(u"202400002"_s), -1);
    QCOMPARE(f.w.Label5->text(), u"0"_s);
    f.w.reject();
}

void TstPrikaz::deleteLastBatch() {
    Fixture f(u"tfprikaz_delete"_s);
    f.w.show();
    f.t.dialogs.answer(mrOk);
    f.w.Button4->click();
    QCOMPARE(f.t.dialogs.last().text, u"Opravdu smazat dávku č. 2 ?"_s);
    QCOMPARE(f.w.Button4->text(), u"smazat poslední dávku č. 1"_s);
    // The unpaid order of 6 000 is gone: the first invoice is listed again.
    QVERIFY(f.rowOf(u"202400001"_s) >= 0);
    // Batch 1 has been paid by the bank: refused, naming it.
    f.t.dialogs.answer(mrOk);
    f.w.Button4->click();
    QVERIFY2(f.t.dialogs.last().text.startsWith(u"Dávku č. 1 nelze smazat"_s),
             qPrintable(f.t.dialogs.last().text));
    QCOMPARE(f.store.lastBatch(), 1);
    QVERIFY(f.t.dialogs.allAnswered());
    f.w.reject();
}

void TstPrikaz::sortSearchLayout() {
    Fixture f(u"tfprikaz_sort"_s);
    f.w.show();
    f.w.DateEdit1->setDate(QDate(2024, 6, 20));
    const int adresa = int(PaymentOrderModel::fields().indexOf(u"D_ADRESA"_s));
    f.w.DBGrid1->setCurrentIndex(f.model()->index(0, adresa));
    f.w.PopupMenu1->sort(true);
    QCOMPARE(f.model()->index(0, adresa).data().toString(), u"Gama bez účtu"_s);
    // Search: the pick-list lists the working table's column; the picked id becomes current.
    f.picker.answers << QString::number(4);
    f.w.PopupMenu1->search(adresa);
    QCOMPARE(f.picker.requests.last().mode, 16);
    QCOMPARE(f.picker.requests.last().sloup, u"D_ADRESA"_s);
    QCOMPARE(f.picker.requests.last().caption, u"    vyhledat v Dodavatel"_s);
    QCOMPARE(f.model()->idAt(f.w.DBGrid1->currentIndex().row()), 4);
    // Neither on "příkaz F5".
    f.w.PopupMenu1->search(int(PaymentOrderModel::fields().indexOf(u"PC"_s)));
    QCOMPARE(f.picker.requests.size(), 1);

    // The layout is saved and read back on the next showing; "smazat nastavení" deletes it.
    f.w.DBGrid1->horizontalHeader()->moveSection(adresa, 0);
    f.w.Button5->click();
    QVERIFY(QFile::exists(f.t.file(u"saldoprik.slo"_s)));
    f.w.reject();
    TFprikaz again(f.t.session, f.editor, f.picker, false);
    again.show();
    QCOMPARE(again.DBGrid1->horizontalHeader()->logicalIndex(0), adresa);
    // It stays over a new sort and a new limit.
    again.DBGrid1->setCurrentIndex(f.model()->index(0, adresa));
    again.PopupMenu1->sort(false);
    again.DateEdit1->setDate(QDate(2024, 6, 12));
    QCOMPARE(again.DBGrid1->horizontalHeader()->logicalIndex(0), adresa);
    // The row's id is no column of the grid, for the eye or for a screen reader.
    QCOMPARE(f.model()->columnCount(), PaymentOrderModel::idColumn());
    QCOMPARE(QAccessible::queryAccessibleInterface(again.DBGrid1)->tableInterface()->columnCount(),
             PaymentOrderModel::idColumn());
    again.Button6->click();
    QVERIFY(!QFile::exists(f.t.file(u"saldoprik.slo"_s)));
    QVERIFY(!again.isVisible());
}

// Esc on the list without amounts closes it; an amount from F5 is kept through No and dropped
// with Yes, no batch made of it.
void TstPrikaz::escapeAsksBeforeDroppingAmounts() {
    Fixture f(u"tfprikaz_escape"_s);
    f.w.show();
    verifyEscapeClosesUntouched(f.w, f.w.DBGrid1, f.t.dialogs);
    if (QTest::currentTestFailed())
        return;
    const int batches = f.t.session.db.scalar(u"SELECT COUNT(*) FROM saldo_prikaz"_s).toInt();
    f.w.show();
    f.w.DBGrid1->setCurrentIndex(f.cell(u"202400002"_s, u"D_ADRESA"_s));
    QTest::keyClick(f.w.DBGrid1, Qt::Key_F5);
    QCOMPARE(f.w.Label5->text(), u"1"_s);
    verifyDiscardAsked(f.w, f.w.DBGrid1, f.t.dialogs, [&] {
        return f.cell(u"202400002"_s, u"PC"_s).data().toString() == u"1\u00a0000,00"_s;
    });
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(f.t.session.db.scalar(u"SELECT COUNT(*) FROM saldo_prikaz"_s).toInt(), batches);
}

QTEST_MAIN(TstPrikaz)
#include "tst_prikaz.moc"
