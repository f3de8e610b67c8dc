// "zadání OBJ" offscreen over a real database: a new order typed in, the carrier code lookup on
// leaving its field, the payer's e-mail chooser, the stop panel, the modes and the names.
#include "AccessibleNames.h"
#include "DiscardQuestion.h"
#include "OrderTestSupport.h"
#include "common/ColumnLengths.h"
#include "orders/OrderCommands.h"
#include "orders/ui/TFnabmail.h"
#include "orders/ui/TFvstup.h"
#include "orders/ui/wire.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

class TstVstup : public QObject {
    Q_OBJECT

    struct Rig {
        explicit Rig(const QString& name, const QString& cisloPC = u"DU"_s)
            : t(name, QDateTime(QDate(2024, 6, 14), QTime(10, 30, 5)), cisloPC), e(t), w(t.session, e.editor),
              commands(t.session, list, e.editor, [this](OrderEditor&) { drive(); }) {
            loadFixture(t);
        }
        // Shows the window as exec() would and runs the test's steps on it.
        void drive() {
            w.FormShow();
            w.show();
            w.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&w));
            if (steps)
                steps();
            if (w.isVisible())
                w.done(QDialog::Rejected); // the end of the test's steps, no question
        }
        void type(QLineEdit* field, const QString& text) {
            field->setFocus();
            field->selectAll();
            QTest::keyClicks(field, text);
        }
        TestSession t;
        EditorRig e;
        TFvstup w;
        FakeOrderList list;
        OrderCommands commands;
        std::function<void()> steps;
    };

private Q_SLOTS:
    // "Oprava NC, PC" of the menu: the invoice correction handed to wireOrders() follows a
    // written price correction, and nothing else.
    void priceCorrectionGoesOnToTheInvoice() {
        TestSession t(u"vstup_wire"_s, QDateTime(QDate(2024, 6, 14), QTime(10, 30, 5)));
        loadFixture(t);
        QMainWindow main;
        QAction* action = main.menuBar()->addAction(u"Oprava NC, PC"_s);
        action->setObjectName(u"OpravaNCPC"_s);
        FakeOrderList list;
        list.cisloc = u"202400004"_s;
        int corrections = 0;
        wireOrders(main, t.session, list, {}, [&] { ++corrections; });
        for (const bool write : {false, true}) {
            QTimer::singleShot(0, &main, [&] {
                auto* w = qobject_cast<TFvstup*>(QApplication::activeModalWidget());
                if (!w)
                    return;
                if (!write) {
                    w->done(QDialog::Rejected);
                    return;
                }
                w->EditPC->setText(u"8100,50"_s);
                QTest::mouseClick(w->ButtonOpravitNCPC, Qt::LeftButton);
            });
            action->trigger();
            QCOMPARE(corrections, write ? 1 : 0);
        }
        QCOMPARE(
            t.db.db().scalar(u"SELECT CAST(PC AS CHAR) FROM obj WHERE CISLOC = '202400004'"_s).toString(),
            u"8100.50"_s);
    }

    void newOrderTypedIn() {
        Rig r(u"vstup_new"_s);
        r.e.picker.answers << u"7"_s;
        r.steps = [&] {
            TFvstup& w = r.w;
            QCOMPARE(w.windowTitle(), u"zadání OBJ – nová objednávka"_s);
            QVERIFY(QApplication::focusWidget() == w.D_RAAL);
            QVERIFY(!w.ButtonFaktura->isEnabled());
            QVERIFY(w.CheckBoxNefakturovat->isVisible());
            QVERIFY(!w.DATUM->isReadOnly());
            QCOMPARE(w.EditNC->text(), u"0,00"_s);
            // Leaving the date sets the year; leaving the code looks the carrier up.
            w.DATUM->setFocus();
            w.DATUM->setDate(QDate(2024, 7, 1));
            r.type(w.D_RAAL, u"ab12"_s);
            QCOMPARE(w.ROK->text(), u"2024"_s);
            w.SPLATNOSTDNI->setFocus();
            QCOMPARE(w.D_RAAL->text(), u"AB12"_s);
            QCOMPARE(w.D_id->text(), u"1"_s);
            QCOMPARE(w.D_ADRESA->text(), u"Doprava Novák, Brno"_s);
            QVERIFY(QApplication::focusWidget() == w.POPIS);
            QTest::mouseClick(w.ButtonP, Qt::LeftButton);
            QCOMPARE(w.P_ICO->text(), u"12345678"_s);
            // The stops.
            w.nakladka.memo->setPlainText(u"Praha"_s);
            QTest::mouseClick(w.nakladka.add, Qt::LeftButton);
            w.vykladka.memo->setPlainText(u"Berlin"_s);
            w.EditPCR->setText(u"1 000,00"_s);
            QTest::mouseClick(w.vykladka.add, Qt::LeftButton);
            QCOMPARE(w.nakladka.model->rowCount(), 1);
            QCOMPARE(w.vykladka.model->index(0, 1).data().toString(), u"Berlin"_s);
            QCOMPARE(w.EditPC->text(), u"1\u00a0000,00"_s);
            QCOMPARE(w.EditPCR->text(), u"0,00"_s);
            w.EditNC->setText(u"800"_s);
            // Written from the keyboard, wherever the focus stands.
            QTest::keyClick(w.EditNC, Qt::Key_Return, Qt::ControlModifier);
            QVERIFY(!w.isVisible());
        };
        r.commands.novyDoklad();
        QCOMPARE(r.e.editor.tag, -202400005);
        QCOMPARE(r.t.db.db()
                     .scalar(u"SELECT CONCAT(D_RAAL, P_PCR, ' ', ZISK) FROM obj WHERE CISLOC = '202400005'"_s)
                     .toString(),
                 u"AB12A 200.00"_s);
        QCOMPARE(r.t.processes.runs.size(), 1);
        QCOMPARE(r.list.movedTo, QStringList{u"202400005"_s});
    }

    // Enter in the code field moves on to the address, and leaving looks the carrier up.
    void enterInTheCarrierCode() {
        Rig r(u"vstup_enter"_s);
        r.steps = [&] {
            // The year follows the date at once here, before any field has been left.
            r.w.DATUM->setDate(QDate(2025, 5, 5));
            QCOMPARE(r.w.ROK->text(), u"2025"_s);
            r.type(r.w.D_RAAL, u"ab12"_s);
            QTest::keyClick(r.w.D_RAAL, Qt::Key_Return);
            QCOMPARE(r.w.D_id->text(), u"1"_s);
            QVERIFY(QApplication::focusWidget() == r.w.POPIS);
        };
        r.commands.novyDoklad();
    }

    void lookupSkippedTowardsZpet() {
        Rig r(u"vstup_zpet"_s);
        r.steps = [&] {
            r.type(r.w.D_RAAL, u"ab12"_s);
            // Moving to Zpět still upper-cases the code but leaves the carrier id at 0, so giving
            // up the order cannot open a pick-list on the way out.
            r.w.ButtonZpet->setFocus();
            QCOMPARE(r.w.D_RAAL->text(), u"AB12"_s);
            QCOMPARE(r.w.D_id->text(), u"0"_s);
            QTest::mouseClick(r.w.ButtonZpet, Qt::LeftButton);
        };
        r.commands.novyDoklad();
        // The tag still holds the entry mode, 0 for a new order. Only a written order makes it
        // negative.
        QCOMPARE(r.e.editor.tag, 0);
        QVERIFY(r.t.processes.runs.isEmpty());
    }

    // The text fields take their columns' widths from the schema: a 122-character carrier is cut
    // to what obj.D_ADRESA holds, and a wider column widens the field.
    void fieldsLimitedToTheirColumns() {
        {
            Rig r(u"vstup_limits"_s);
            QCOMPARE(r.w.D_ADRESA->maxLength(), 90);
            QCOMPARE(r.w.P_ADRESA->maxLength(), 250);
            QCOMPARE(r.w.D_RAAL->maxLength(), 6);
            QCOMPARE(r.w.P_ICO->maxLength(), 10);
            r.w.D_ADRESA->clear();
            r.w.D_ADRESA->insert(QString(122, u'Ž')); // as typed or pasted
            QCOMPARE(r.w.D_ADRESA->text(), QString(90, u'Ž'));
            r.t.db.db().exec(u"ALTER TABLE obj MODIFY D_ADRESA VARCHAR(120) NULL DEFAULT ''"_s);
            // Read once per table: the window made next in this run still has the width it read.
            TFvstup again(r.t.session, r.e.editor);
            QCOMPARE(again.D_ADRESA->maxLength(), 90);
            ColumnLengths::forget();
            TFvstup wider(r.t.session, r.e.editor);
            QCOMPARE(wider.D_ADRESA->maxLength(), 120);
        }
        ColumnLengths::forget();
    }

    void fieldsAndMarkers() {
        Rig r(u"vstup_fields"_s);
        r.steps = [&] {
            TFvstup& w = r.w;
            QVERIFY_CONTROLS_NAMED(&w);
            // F7 from any field: the carrier pick-list.
            QTest::keyClick(w.P_OBJED, Qt::Key_F7);
            QCOMPARE(r.e.picker.requests.size(), 1);
            QCOMPARE(r.e.picker.requests.last().caption, u"    vyhledat partnera"_s);
            QVERIFY(QApplication::focusWidget() == w.D_RAAL);
            // Enter moves on in the single-line fields.
            w.N_DATUM->setFocus();
            QTest::keyClick(w.N_DATUM, Qt::Key_Return);
            QVERIFY(QApplication::focusWidget() != w.N_DATUM);
            // The marker appears from 90 characters on: 90 shows it and 89 hides it again. Setting
            // the text from code is enough to update it.
            w.D_ADRESA->setText(QString(90, u'x'));
            QVERIFY(w.PanelAdresa->isVisible());
            w.D_ADRESA->setText(QString(89, u'x'));
            QVERIFY(!w.PanelAdresa->isVisible());
            // The payer's addresses: "<- " of the second takes it.
            w.P_ADRESA->setFocus();
            QTest::mouseClick(w.ButtonPemail, Qt::LeftButton);
            QCOMPARE(r.t.dialogs.last().text, u"Není zadán plátce"_s);
            w.D_id->setText(u"0"_s);
            r.e.editor.setValue(u"P_id"_s, 7);
            // The click below does not return until the chooser is closed, so the steps inside it
            // have to be scheduled beforehand. Index 1 is the payer's second address, and taking
            // it closes the chooser and fills P_EMAIL.
            QTimer::singleShot(0, &w, [&] {
                QVERIFY(w.nabmail()->isVisible());
                QCOMPARE(w.nabmail()->windowTitle(), u"  vyber e-mail "_s);
                QCOMPARE(w.nabmail()->edits[1]->text(), u"ucto@odberatel.cz"_s);
                QTest::mouseClick(w.nabmail()->takes[1], Qt::LeftButton);
            });
            QTest::mouseClick(w.ButtonPemail, Qt::LeftButton);
            QCOMPARE(w.P_EMAIL->text(), u"ucto@odberatel.cz"_s);
            QTest::mouseClick(w.ButtonZpet, Qt::LeftButton);
        };
        r.commands.novyDoklad();
    }

    // The address chooser: Esc on the addresses as given closes it, one typed over is asked about.
    void addressChooserEscape() {
        ScriptedDialogs dialogs;
        TFnabmail m(dialogs);
        m.setAddresses({u"a@odberatel.cz"_s, u"ucto@odberatel.cz"_s});
        m.show();
        verifyEscapeClosesUntouched(m, m.edits[1], dialogs);
        if (QTest::currentTestFailed())
            return;
        m.setAddresses({u"a@odberatel.cz"_s});
        m.show();
        QTest::keyClicks(m.edits[2], u"novy@odberatel.cz"_s);
        verifyDiscardAsked(m, m.edits[2], dialogs,
                           [&] { return m.edits[2]->text() == u"novy@odberatel.cz"_s; });
        QVERIFY(!m.chosen);
    }

    void workstationA2OpensMaximised() {
        Rig plain(u"vstup_du"_s);
        Rig a2(u"vstup_a2"_s, u"A2"_s);
        QVERIFY(a2.w.windowState() & Qt::WindowMaximized);
        QVERIFY(!(plain.w.windowState() & Qt::WindowMaximized));
        // The font on A2 is smaller by a factor of 1.2: 10 points there match 12 elsewhere, as 10
        // x 120 = 12 x 100. Rounding the products absorbs floating-point error.
        QCOMPARE(qRound(a2.w.font().pointSizeF() * 120), qRound(plain.w.font().pointSizeF() * 100));
    }

    // Esc with something typed asks before the order is thrown away; an untouched one just closes.
    void escapeAsksBeforeDroppingTyping() {
        Rig r(u"vstup_esc"_s);
        const int orders = r.t.db.db().scalar(u"SELECT COUNT(*) FROM obj"_s).toInt();
        r.steps = [&] {
            QTest::keyClick(r.w.D_RAAL, Qt::Key_Escape);
            QVERIFY(!r.w.isVisible());
        };
        r.commands.novyDoklad();
        QVERIFY(r.t.dialogs.calls().isEmpty());

        r.steps = [&] {
            TFvstup& w = r.w;
            w.D_TELEFON->setText(u"+420 777 123 456"_s);
            r.t.dialogs.answerNo();
            QTest::keyClick(w.D_TELEFON, Qt::Key_Escape);
            QCOMPARE(r.t.dialogs.last().text, u"Zahodit rozepsané změny?"_s);
            QVERIFY(w.isVisible());
            QCOMPARE(w.D_TELEFON->text(), u"+420 777 123 456"_s);
            r.t.dialogs.answerYes();
            QTest::keyClick(w.D_TELEFON, Qt::Key_Escape);
            QVERIFY(!w.isVisible());
        };
        r.commands.novyDoklad();
        QCOMPARE(r.e.editor.tag, 0);
        QVERIFY(r.t.dialogs.allAnswered());
        QCOMPARE(r.t.db.db().scalar(u"SELECT COUNT(*) FROM obj"_s).toInt(), orders);
    }

    // The caption names what is being done; a disabled "Zapsat" says why; the stop grids.
    void captionsReasonsAndStopGrids() {
        Rig r(u"vstup_modes"_s);
        r.list.cisloc = u"202400001"_s;
        r.steps = [&] {
            TFvstup& w = r.w;
            QCOMPARE(w.windowTitle(), u"zadání OBJ – oprava objednávky 1/2024"_s);
            QVERIFY(w.ButtonZapsat->isEnabled());
            QVERIFY(w.ButtonZapsat->toolTip().isEmpty());
            QVERIFY(!w.StatusLine->isVisible());
            // Only the number and the place (and the price) for the eye and for screen readers.
            QCOMPARE(w.nakladka.model->columnCount(), 2);
            QCOMPARE(w.vykladka.model->columnCount(), 3);
            QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(w.vykladka.grid);
            QCOMPARE(grid->tableInterface()->columnCount(), 3);
            QCOMPARE(w.vykladka.model->index(0, 2).data().toString(), u"0,00"_s);
            // The place takes what the number and the price leave of the grid.
            for (const TFvstup::Side* g : {&w.nakladka, &w.vykladka}) {
                const QTableView* v = g->grid;
                QCOMPARE(v->columnViewportPosition(1) + v->columnWidth(1) +
                             (g->model->columnCount() > 2 ? v->columnWidth(2) : 0),
                         v->viewport()->width());
                QVERIFY(v->columnWidth(1) > v->viewport()->width() / 2);
            }
            const QPoint at = w.nakladka.grid->visualRect(w.nakladka.model->index(0, 1)).center();
            QTest::mouseClick(w.nakladka.grid->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(w.nakladka.grid->viewport(), Qt::LeftButton, {}, at);
            QCOMPARE(w.nakladka.add->text(), u"Přepsat"_s);
            QCOMPARE(w.nakladka.add->accessibleName(), u"Přepsat nakládky"_s);
            // A stop taken into the panel is nothing typed yet.
            QTest::keyClick(w.nakladka.memo, Qt::Key_Escape);
            QVERIFY(!w.isVisible());
        };
        r.commands.opravaDokladu();
        QVERIFY(r.t.dialogs.calls().isEmpty());

        // An invoiced order: "Zapsat" off, and why.
        r.list.cisloc = u"202400003"_s;
        r.steps = [&] {
            TFvstup& w = r.w;
            QCOMPARE(w.windowTitle(), u"zadání OBJ – oprava objednávky 3/2024"_s);
            QVERIFY(!w.ButtonZapsat->isEnabled());
            QVERIFY2(w.ButtonZapsat->toolTip().contains(u"vyfakturována (faktura 240100001)"_s),
                     qPrintable(w.ButtonZapsat->toolTip()));
            QVERIFY(w.StatusLine->isVisible());
            QCOMPARE(w.StatusLine->text(), w.ButtonZapsat->toolTip());
            QCOMPARE(w.ButtonZapsat->accessibleDescription(), w.ButtonZapsat->toolTip());
            // Ctrl+Enter writes nothing either.
            QTest::keyClick(w.POPIS, Qt::Key_Return, Qt::ControlModifier);
            QVERIFY(w.isVisible());
        };
        r.commands.opravaDokladu();

        r.list.cisloc = u"202400001"_s;
        r.steps = [&] { QCOMPARE(r.w.windowTitle(), u"zadání OBJ – kopie objednávky"_s); };
        r.commands.kopieDokladu();
    }

    void correctionMode() {
        Rig r(u"vstup_oprava"_s);
        // The correction opens the order that the list currently stands on, so it has to be set
        // before the command runs.
        r.list.cisloc = u"202400001"_s;
        r.steps = [&] {
            TFvstup& w = r.w;
            QVERIFY(w.DATUM->isReadOnly());
            QCOMPARE(w.DATUM->date(), QDate(2024, 5, 2));
            QCOMPARE(w.EditNC->text(), u"20\u00a0000,00"_s);
            QCOMPARE(w.CISOBJ->text(), u"1"_s);
            QVERIFY(!w.ButtonOpravitNCPC->isVisible());
            QVERIFY(!w.nakladka.smazat->isVisible());
            // Either row of a stop with a second line selects it.
            QCOMPARE(w.nakladka.model->rowCount(), 2);
            // The order has one loading stop shown in two rows, and this is the lower one. The
            // panel must load the stop's own text, Praha, and offer deletion because it is also
            // the last stop.
            const QModelIndex second = w.nakladka.model->index(1, 1);
            // visualRect answers in viewport coordinates, so the mouse events go to the viewport
            // and not to the grid itself.
            const QPoint at = w.nakladka.grid->visualRect(second).center();
            QTest::mouseClick(w.nakladka.grid->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(w.nakladka.grid->viewport(), Qt::LeftButton, {}, at);
            QCOMPARE(w.nakladka.add->text(), u"Přepsat"_s);
            QVERIFY(w.nakladka.smazat->isVisible());
            QCOMPARE(w.nakladka.memo->toPlainText(), u"Praha"_s);
            w.close(); // the close box leaves the entry value
        };
        r.commands.opravaDokladu();
        // Closing without writing leaves the tag at 1, the mode of a correction. No process is
        // started, and pcpracuje of the order reads as empty once the command has returned.
        QCOMPARE(r.e.editor.tag, 1);
        QVERIFY(r.t.processes.runs.isEmpty());
        QCOMPARE(r.t.db.db().scalar(u"SELECT pcpracuje FROM obj WHERE CISLOC = '202400001'"_s).toString(),
                 QString());
    }
};

// The window needs a full widget application, unlike the editor's logic alone.
QTEST_MAIN(TstVstup)
#include "tst_vstup.moc"
