#include "AccessibleNames.h"
#include "DiscardQuestion.h"
#include "HttpsTestServer.h"
#include "ScriptedOrderList.h"
#include "ScriptedPicker.h"
#include "TestSession.h"
#include "common/IniFile.h"
#include "common/Refusal.h"
#include "invoicing/InvoiceCommands.h"
#include "invoicing/InvoiceGeneration.h"
#include "invoicing/ui/TFgfaktury.h"
#include "invoicing/ui/wire.h"
#include "orders/OrderEditor.h"
#include "orders/OrderStore.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Czech amounts group thousands with a non-breaking space.
QString czech(QString amount) {
    return amount.replace(u' ', QChar(0xA0));
}

// The invoice window shown by the commands; `script` plays the user while it is open, and a
// window the script leaves open is closed with "zpět".
struct Fixture {
    explicit Fixture(const QString& name) : t(name) {
        t.db.execFile(fixturePath(u"invoicing/generate.sql"_s));
        // The invoice PDF folder (and its ISDOC files) in the test's program folder.
        IniFile ini(t.file(u"dorva.ini"_s));
        ini.writeString(u"Fmozno"_s, u"DirectoryEdit2_Text"_s, t.file(QString()));
        ini.save();
    }

    QString value(const QString& sql, const QVariantList& binds = {}) {
        return t.session.db.scalar(sql, binds).toString();
    }
    QString cell(int row, int column) const {
        const QTableWidgetItem* item = w.DBGrid1->item(row, column);
        return item ? item->text() : QString();
    }
    // The invoice dated 14.6.2024, so that its number is the first of 2024.
    void issueIn2024() { w.DBDateEdit2->setDate(QDate(2024, 6, 14)); }
    // Yes to the confirmation, then "vytvořit fakturu" / "opravit fakturu".
    void writeInvoice() {
        t.dialogs.answerYes();
        w.Button3->click();
    }

    TestSession t;
    ScriptedPicker picker;
    ScriptedOrderList list;
    InvoiceGeneration gen{t.session, picker};
    TFgfaktury w{t.session};
    std::function<void()> script;
    InvoiceCommands commands{t.session, list, gen, [this](InvoiceGeneration& g) {
                                 w.FormShow(g);
                                 w.show();
                                 if (script)
                                     script();
                                 if (w.isVisible())
                                     w.Button4->click();
                             }};
};

} // namespace

// The invoice window offscreen over the real database: the three modes, "zpět", line edits,
// marking and deleting, the payer chosen anew, the ČNB rate and the menu wiring.
class TstGfaktury : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void menuModeInvoicesRowCurrency();
    void zpetWritesNothing();
    void escapeAsksBeforeDroppingWork_data();
    void escapeAsksBeforeDroppingWork();
    void failedWriteKeepsWindow();
    void currencyWithoutAccount();
    void lineEditDisablesWriteUntilPosted();
    void markingKeepsOrDeletesLines();
    void writtenWithMarkingTicked();
    void otherPayerChosen();
    void fromOrderEditor();
    void correctionDeletesLine();
    void correctionOfMissingInvoiceRefused();
    void cnbRateForDateOfSupply();
    void rateShownToThreePlaces();
    void menuCommandsWired();
    void editorButtonInvoicesEditedOrder();

private:
    TestCertificates certs_;
    HttpsTestServer server_;
};

void TstGfaktury::initTestCase() {
    clearProxyEnvironment();
    QVERIFY(certs_.make());
    QVERIFY(server_.start(certs_));
    server_.writeMap({u"200 * "_s + fixturePath(u"invoicing/cnb_denni_kurz.txt"_s)});
}

// From a CZK row only the payer's CZK orders become lines; from the EUR row only the EUR one.
void TstGfaktury::menuModeInvoicesRowCurrency() {
    Fixture f(u"gfaktury_menu"_s);
    f.list.cisloc = u"202400001"_s;
    f.script = [&] {
        QVERIFY_CONTROLS_NAMED(&f.w);
        QCOMPARE(f.w.windowTitle(), u"Generace faktury"_s);
        QCOMPARE(f.w.DBGrid1->rowCount(), 2);
        QCOMPARE(f.cell(0, TFgfaktury::CISLOC), u"202400001"_s);
        QCOMPARE(f.cell(1, TFgfaktury::CISLOZ), u"0002"_s);
        QCOMPARE(f.cell(0, TFgfaktury::TEXT), u"Brno - Praha"_s);
        QVERIFY(f.w.DBGrid1->isColumnHidden(TFgfaktury::V));
        QVERIFY(f.w.CheckBox1->isVisible());
        QVERIFY(!f.w.Button5->isVisible());
        QCOMPARE(f.w.Panel1->height(), 2 * 24 + 36);
        QCOMPARE(f.w.height(), 2 * 24 + 36 + 320);
        QCOMPARE(f.w.Button3->text(), u"vytvořit fakturu"_s);
        QCOMPARE(f.w.ComboBox1->currentText(), u"dph 21"_s);
        QCOMPARE(f.w.DBEdit1->text(), u"27082440"_s);
        QCOMPARE(f.w.DBEdit8->text(), u"CZK"_s);
        QCOMPARE(f.w.RxSpinEdit1->value(), 30);
        QCOMPARE(f.w.DBEdit11->text(), czech(u"1 210"_s));
        f.issueIn2024();
        QCOMPARE(f.w.DBDateEdit3->date(), QDate(2024, 7, 14));
        f.writeInvoice();
        QVERIFY(!f.w.isVisible());
    };
    f.commands.generaceFaktury();
    QCOMPARE(f.t.dialogs.last().text, u"Vytvořit fakturu?\rpočet řádek 2"_s);
    QCOMPARE(f.t.dialogs.last().type, MsgType::Warning);
    QCOMPARE(f.gen.result, -240100001);
    QCOMPARE(f.value(u"SELECT CONCAT_WS('|', MENA, CAST(ZAOK AS CHAR), CAST(SPLATNOST AS CHAR)) FROM fakt"_s),
             u"CZK|1210.00|2024-07-14"_s);
    QCOMPARE(f.value(u"SELECT GROUP_CONCAT(CISLOC ORDER BY CISLOC) FROM obj WHERE CISLOFAKT = '240100001'"_s),
             u"202400001,202400002"_s);
    QCOMPARE(f.t.processes.runs.size(), 1);
    QCOMPARE(f.t.processes.runs[0].arguments, (QStringList{u"/FAPDF"_s, u"240100001"_s}));
    QVERIFY(f.t.processes.runs[0].wait);
    QCOMPARE(f.value(u"SELECT COUNT(*) FROM obj WHERE pcpracuje <> ''"_s), u"0"_s);
    QCOMPARE(f.list.reloaded, QStringList{u"202400001"_s});

    // The rate is shown to three places; the invoice is written with all of its places.
    f.t.session.db.exec(u"UPDATE faktbu SET KURZ = 24.9125 WHERE MENA = 'EUR'"_s);
    f.list.cisloc = u"202400003"_s;
    f.script = [&] {
        QCOMPARE(f.w.DBGrid1->rowCount(), 1);
        QCOMPARE(f.w.DBEdit8->text(), u"EUR"_s);
        QCOMPARE(f.w.DBEdit15->text(), u"OBJ-3"_s); // the only line's order reference
        QCOMPARE(f.w.DBEdit13->text(), u"24,913"_s);
        f.issueIn2024();
        QCOMPARE(f.w.DBEdit13->text(), u"24,913"_s);
        f.writeInvoice();
    };
    f.commands.generaceFaktury();
    QCOMPARE(
        f.value(u"SELECT CONCAT_WS('|', MENA, OBJED, CAST(SUMA_ZV AS CHAR), CAST(KURZ AS CHAR)) FROM fakt "
                "WHERE CFAKT = '240100002'"_s),
        u"EUR|OBJ-3|24912.50|24.912500"_s);
}

// A currency without its faktbu row: no account and no rate on the invoice; the write waits for
// a rate, then converts with the one typed. An invoice left without lines is not written.
void TstGfaktury::currencyWithoutAccount() {
    Fixture f(u"gfaktury_usd"_s);
    f.t.db.execSql(u"UPDATE obj SET MENAP = 'USD' WHERE CISLOC = '202400006'"_s);
    f.list.cisloc = u"202400006"_s;
    f.script = [&] {
        QCOMPARE(f.w.DBEdit8->text(), u"USD"_s);
        for (QLineEdit* e : {f.w.DBEdit10, f.w.DBEdit12, f.w.DBEdit13})
            QVERIFY2(e->text().isEmpty(), qPrintable(e->objectName()));
        f.issueIn2024();
        f.writeInvoice();
        QCOMPARE(f.t.dialogs.last().text, u"Není zadán kurz."_s);
        f.w.DBEdit13->setText(u"22,5"_s);
        f.writeInvoice();
    };
    f.commands.generaceFaktury();
    QCOMPARE(
        f.value(u"SELECT CONCAT_WS('|', MENA, UCET, CAST(KURZ AS CHAR), CAST(SUMA_ZV AS CHAR)) FROM fakt"_s),
        u"USD||22.500000|11250.00"_s);
    QCOMPARE(f.value(u"SELECT COUNT(*) FROM faktbu WHERE MENA = 'USD'"_s), u"0"_s);

    f.list.cisloc = u"202400001"_s;
    f.script = [&] {
        for (int i = 0; i < 2; ++i) {
            f.t.dialogs.answerYes();
            f.w.Button2->click();
        }
        QCOMPARE(f.w.DBGrid1->rowCount(), 0);
        f.writeInvoice();
        QCOMPARE(f.t.dialogs.last().text, u"Faktura nemá žádný řádek."_s);
    };
    f.commands.generaceFaktury();
    QCOMPARE(f.value(u"SELECT COUNT(*) FROM fakt"_s), u"1"_s);
    QCOMPARE(
        f.value(u"SELECT COUNT(*) FROM obj WHERE CISLOFAKT = '' AND CISLOC IN ('202400001', '202400002')"_s),
        u"2"_s);
}

// A write that fails shows the database's message and leaves the window as it was: the lines
// with their "č. OBJ", the button enabled; once the cause is gone the same window writes.
void TstGfaktury::failedWriteKeepsWindow() {
    Fixture f(u"gfaktury_fail"_s);
    f.list.cisloc = u"202400001"_s;
    f.script = [&] {
        QVERIFY(
            QSqlQuery(f.t.session.db.connection())
                .exec(u"CREATE TRIGGER obj_no_invoice BEFORE UPDATE ON obj FOR EACH ROW "
                      "BEGIN IF NEW.CISLOFAKT <> OLD.CISLOFAKT THEN "
                      "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused for the test'; END IF; END"_s));
        f.issueIn2024();
        f.writeInvoice();
        QCOMPARE(f.t.dialogs.last().kind, ScriptedDialogs::Kind::ShowError);
        QVERIFY2(f.t.dialogs.last().text.contains(u"refused for the test"_s),
                 qPrintable(f.t.dialogs.last().text));
        QVERIFY(f.w.isVisible());
        QVERIFY(f.w.Button3->isEnabled());
        QCOMPARE(f.gen.result, 0);
        f.t.dialogs.answerYes();
        f.w.Button2->click(); // the first line; the lines are read again
        QCOMPARE(f.w.DBGrid1->rowCount(), 1);
        QCOMPARE(f.cell(0, TFgfaktury::CISLOZ), u"0002"_s);
        QVERIFY(QSqlQuery(f.t.session.db.connection()).exec(u"DROP TRIGGER obj_no_invoice"_s));
        f.writeInvoice();
        QVERIFY(!f.w.isVisible());
    };
    f.commands.generaceFaktury();
    QCOMPARE(f.gen.result, -240100001);
    QCOMPARE(f.value(u"SELECT GROUP_CONCAT(CISLOC) FROM fakt_rad WHERE CFAKT = '240100001'"_s),
             u"202400002"_s);
    QCOMPARE(f.value(u"SELECT COUNT(*) FROM cisdokl WHERE TYPD = 'FA'"_s), u"1"_s);
}

// "zpět" in the menu mode and in a correction: no invoice, no number, no print, orders free.
void TstGfaktury::zpetWritesNothing() {
    Fixture f(u"gfaktury_zpet"_s);
    f.list.cisloc = u"202400001"_s;
    f.script = [&] {
        QCOMPARE(f.value(u"SELECT COUNT(*) FROM obj WHERE pcpracuje = 'DU'"_s), u"2"_s);
        f.w.ComboBox1->setCurrentIndex(0);
        f.w.ComboBox1->activated(0);
        QCOMPARE(f.w.DBEdit11->text(), czech(u"1 000"_s));
    };
    f.commands.generaceFaktury();
    QCOMPARE(f.gen.result, 0);
    QCOMPARE(f.value(u"SELECT COUNT(*) FROM fakt"_s), u"0"_s);
    QCOMPARE(f.value(u"SELECT COUNT(*) FROM cisdokl"_s), u"0"_s);
    QCOMPARE(f.value(u"SELECT COUNT(*) FROM obj WHERE pcpracuje <> '' OR CISLOFAKT LIKE '24%'"_s), u"0"_s);
    QVERIFY(f.t.processes.runs.isEmpty());

    f.list.cisloc = u"202400005"_s; // invoice 230100001
    f.t.db.execSql(u"INSERT INTO fakt (CFAKT, MENA, KURZ, ZAOK) VALUES ('230100001', 'CZK', 1, 700);"
                   "INSERT INTO fakt_rad (CFAKT, CISLOC, TEXT, CENA, DAN, DPH, CELKEM) VALUES "
                   "('230100001', '202400005', 'Brno - Linz', 700, 0, 0, 700)"_s);
    f.script = [&] {
        QCOMPARE(f.w.Button3->text(), u"opravit fakturu"_s);
        QCOMPARE(f.w.ComboBox1->currentText(), u"dph 0"_s); // the lines are at 0 %
        QVERIFY(!f.w.CheckBox1->isVisible());
    };
    f.commands.opravaFaktury();
    QCOMPARE(f.value(u"SELECT COUNT(*) FROM fakt_puvodni"_s), u"0"_s);
    QCOMPARE(f.value(u"SELECT CISLOFAKT FROM obj WHERE CISLOC = '202400005'"_s), u"230100001"_s);
    QCOMPARE(f.value(u"SELECT COUNT(*) FROM obj WHERE pcpracuje <> ''"_s), u"0"_s);
    QVERIFY(f.t.processes.runs.isEmpty());
}

void TstGfaktury::escapeAsksBeforeDroppingWork_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("asks");
    QTest::newRow("nothing") << QString() << false;
    QTest::newRow("marking ticked, nothing marked") << u"marking"_s << false;
    QTest::newRow("order reference typed") << u"objed"_s << true;
    QTest::newRow("line text typed") << u"line"_s << true;
    QTest::newRow("line marked") << u"mark"_s << true;
    QTest::newRow("line deleted") << u"delete"_s << true;
}

// Esc on the invoice being prepared: what was typed, marked or deleted is dropped only after the
// question, and then nothing is written and the orders are free again.
void TstGfaktury::escapeAsksBeforeDroppingWork() {
    QFETCH(QString, change);
    QFETCH(bool, asks);
    Fixture f(u"gfaktury_escape"_s);
    f.list.cisloc = u"202400001"_s;
    f.script = [&] {
        const int lines = f.w.DBGrid1->rowCount();
        QWidget* focus = f.w.DBEdit15;
        std::function<bool()> kept;
        if (change == u"marking" || change == u"mark") {
            QTest::mouseClick(f.w.CheckBox1, Qt::LeftButton);
            focus = f.w.DBGrid1;
        }
        if (change == u"mark") {
            const QRect r = f.w.DBGrid1->visualRect(f.w.DBGrid1->model()->index(0, TFgfaktury::V));
            QTest::mouseClick(f.w.DBGrid1->viewport(), Qt::LeftButton, {}, r.center());
            kept = [&] { return f.cell(0, TFgfaktury::V) == u"x"_s; };
        }
        if (change == u"objed") {
            QTest::keyClicks(f.w.DBEdit15, u"PO-1"_s);
            kept = [&] { return f.w.DBEdit15->text() == u"PO-1"_s; };
        }
        if (change == u"line") {
            f.w.DBGrid1->item(0, TFgfaktury::TEXT)->setText(u"Brno - Praha, 3 palety"_s);
            focus = f.w.DBGrid1;
            kept = [&] { return f.cell(0, TFgfaktury::TEXT) == u"Brno - Praha, 3 palety"_s; };
        }
        if (change == u"delete") {
            f.t.dialogs.answerYes(); // "Opravdu smazat řádek?"
            f.w.Button2->click();
            kept = [&, lines] { return f.w.DBGrid1->rowCount() == lines - 1; };
        }
        if (asks)
            verifyDiscardAsked(f.w, focus, f.t.dialogs, kept);
        else
            verifyEscapeClosesUntouched(f.w, focus, f.t.dialogs);
    };
    f.commands.generaceFaktury();
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(f.gen.result, 0);
    QCOMPARE(f.value(u"SELECT COUNT(*) FROM fakt"_s), u"0"_s);
    QCOMPARE(f.value(u"SELECT COUNT(*) FROM obj WHERE pcpracuje <> ''"_s), u"0"_s);
}

// A typed line disables the write until "uložit změny" posts it into the working lines.
void TstGfaktury::lineEditDisablesWriteUntilPosted() {
    Fixture f(u"gfaktury_edit"_s);
    f.list.cisloc = u"202400001"_s;
    f.script = [&] {
        // A pasted text longer than fakt_rad.TEXT is stored as far as the column holds it; the
        // cell's editor takes no more.
        f.w.DBGrid1->item(0, TFgfaktury::TEXT)->setText(QString(150, u'x'));
        f.w.Button1->click();
        QCOMPARE(f.cell(0, TFgfaktury::TEXT), QString(100, u'x'));
        f.w.DBGrid1->setCurrentCell(0, TFgfaktury::TEXT);
        f.w.DBGrid1->editItem(f.w.DBGrid1->item(0, TFgfaktury::TEXT));
        auto* editor = f.w.DBGrid1->findChild<QLineEdit*>();
        QVERIFY(editor);
        QCOMPARE(editor->maxLength(), 100);
        QTest::keyClick(editor, Qt::Key_Escape);
        QTRY_VERIFY(!f.w.DBGrid1->findChild<QLineEdit*>());
        f.w.DBGrid1->item(0, TFgfaktury::TEXT)->setText(u"Brno - Praha, 2 palety"_s);
        QVERIFY(!f.w.Button3->isEnabled());
        f.w.Button3->click(); // disabled: nothing asked
        QVERIFY(f.t.dialogs.calls().isEmpty());
        f.w.DBGrid1->item(0, TFgfaktury::OBJEDNAVKA)->setText(u"PO-77"_s);
        f.w.Button1->click();
        QVERIFY(f.w.Button3->isEnabled());
        QCOMPARE(f.cell(0, TFgfaktury::TEXT), u"Brno - Praha, 2 palety"_s);
        f.issueIn2024();
        f.writeInvoice();
    };
    f.commands.generaceFaktury();
    QCOMPARE(f.value(u"SELECT CONCAT_WS('|', TEXT, OBJEDNAVKA) FROM fakt_rad WHERE CISLOC = '202400001'"_s),
             u"Brno - Praha, 2 palety|PO-77"_s);
}

// "hromadný výběr": marks in column "v", "ponechat vybrané obj" and "smazat vybrané řádky";
// a single line deleted after its question; the orders of deleted lines stay uninvoiced.
void TstGfaktury::markingKeepsOrDeletesLines() {
    Fixture f(u"gfaktury_mark"_s);
    f.t.db.execSql(
        u"INSERT INTO obj (ROK, CISOBJ, CISLOC, DATUM, P_id, P_ICO, P_OBJED, N_MISTO, V_MISTO, PC, "
        "MENAP, P_PCR, CISLOFAKT) VALUES (2024, 7, '202400007', '2024-06-07', 1, '27082440', 'OBJ-7', "
        "'Zlín', 'Kolín', 200.00, 'CZK', '', ''), (2024, 8, '202400008', '2024-06-08', 1, "
        "'27082440', 'OBJ-8', 'Zlín', 'Cheb', 300.00, 'CZK', '', '')"_s);
    f.list.cisloc = u"202400001"_s;
    const auto clickMark = [&](int row) {
        const QRect r = f.w.DBGrid1->visualRect(f.w.DBGrid1->model()->index(row, TFgfaktury::V));
        QTest::mouseClick(f.w.DBGrid1->viewport(), Qt::LeftButton, {}, r.center());
    };
    f.script = [&] {
        QCOMPARE(f.w.DBGrid1->rowCount(), 4);
        QTest::mouseClick(f.w.CheckBox1, Qt::LeftButton);
        QVERIFY(f.w.Button5->isVisible());
        QVERIFY(!f.w.Button1->isEnabled());
        QVERIFY(!f.w.DBGrid1->isColumnHidden(TFgfaktury::V));
        QCOMPARE(f.w.Button2->text(), u"smazat vybrané řádky"_s);
        QVERIFY(!(f.w.DBGrid1->item(0, TFgfaktury::TEXT)->flags() & Qt::ItemIsEditable));
        for (int row : {0, 1, 3, 1}) // the second click on line 2 unmarks it
            clickMark(row);
        QCOMPARE(f.cell(0, TFgfaktury::V), u"x"_s);
        QCOMPARE(f.cell(1, TFgfaktury::V), QString());
        QCOMPARE(f.w.DBGrid1->item(0, TFgfaktury::V)->background().color(), QColor(Qt::red));
        f.t.dialogs.answerYes();
        f.w.Button2->click(); // the marked lines deleted
        QCOMPARE(f.t.dialogs.last().text, u"Opravdu smazat vybrané řádky?\rpočet řádek 2"_s);
        QCOMPARE(f.t.dialogs.last().type, MsgType::Error);
        QCOMPARE(f.w.DBGrid1->rowCount(), 2);
        QCOMPARE(f.cell(0, TFgfaktury::CISLOC), u"202400002"_s);
        QCOMPARE(f.w.DBEdit11->text(), u"242"_s); // 0.40 + 242.00 = 242.40

        clickMark(1);
        f.t.dialogs.answerYes();
        f.w.Button5->click(); // only the marked line kept, its order reference into the header
        QCOMPARE(f.t.dialogs.last().text, u"Faktura z vybraných řádků?\rpočet řádek 1"_s);
        QCOMPARE(f.w.DBGrid1->rowCount(), 1);
        QCOMPARE(f.cell(0, TFgfaktury::CISLOC), u"202400007"_s);
        QCOMPARE(f.w.DBEdit15->text(), u"OBJ-7"_s);

        QTest::mouseClick(f.w.CheckBox1, Qt::LeftButton);
        QVERIFY(!f.w.Button5->isVisible());
        QCOMPARE(f.w.Button2->text(), u"smazat řádek"_s);
        f.t.dialogs.answerNo();
        f.w.Button2->click();
        QCOMPARE(f.t.dialogs.last().text, u"Opravdu smazat řádek?\rčíslo objednávky 202400007"_s);
        QCOMPARE(f.w.DBGrid1->rowCount(), 1);
        f.issueIn2024();
        f.writeInvoice();
    };
    f.commands.generaceFaktury();
    QCOMPARE(
        f.value(
            u"SELECT GROUP_CONCAT(CONCAT(CISLOC, ':', CISLOFAKT) ORDER BY CISLOC) FROM obj WHERE P_id = 1 "
            "AND MENAP = 'CZK' AND P_PCR = ''"_s),
        u"202400001:,202400002:,202400005:230100001,202400007:240100001,202400008:"_s);
    QCOMPARE(f.value(u"SELECT CONCAT_WS('|', OBJED, CAST(SUMA_FA AS CHAR)) FROM fakt"_s), u"OBJ-7|242.00"_s);
}

// "vytvořit fakturu" with "hromadný výběr" still ticked and a line marked: the invoice of every
// line is written and the window closes without another box after the question.
void TstGfaktury::writtenWithMarkingTicked() {
    Fixture f(u"gfaktury_markwrite"_s);
    f.list.cisloc = u"202400001"_s;
    f.script = [&] {
        QTest::mouseClick(f.w.CheckBox1, Qt::LeftButton);
        const QRect r = f.w.DBGrid1->visualRect(f.w.DBGrid1->model()->index(0, TFgfaktury::V));
        QTest::mouseClick(f.w.DBGrid1->viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(f.cell(0, TFgfaktury::V), u"x"_s);
        f.issueIn2024();
        f.writeInvoice();
        QVERIFY(!f.w.isVisible());
    };
    f.commands.generaceFaktury();
    QCOMPARE(f.t.dialogs.calls().size(), 1);
    QCOMPARE(f.t.dialogs.last().text, u"Vytvořit fakturu?\rpočet řádek 2"_s);
    QCOMPARE(f.gen.result, -240100001);
    QVERIFY(!f.gen.marking);
    QCOMPARE(f.value(u"SELECT GROUP_CONCAT(CONCAT(CISLOC, ':', CFAKT) ORDER BY CISLOC) FROM fakt_rad"_s),
             u"202400001:240100001,202400002:240100001"_s);
    QCOMPARE(f.value(u"SELECT COUNT(*) FROM obj WHERE pcpracuje <> ''"_s), u"0"_s);
}

// "?": the payer from the pick-list replaces the header's payer, and the written invoice moves
// its orders to that payer.
void TstGfaktury::otherPayerChosen() {
    Fixture f(u"gfaktury_payer"_s);
    f.list.cisloc = u"202400001"_s;
    f.script = [&] {
        f.picker.answers << u"2"_s;
        f.w.Button16->click();
        QCOMPARE(f.picker.requests.last().mode, 5);
        QCOMPARE(f.picker.requests.last().caption, u"    vyhledat partnera"_s);
        QCOMPARE(f.w.DBEdit1->text(), u"45274649"_s);
        QCOMPARE(f.w.DBEdit3->text(), u"Ústecké sklárny s.r.o."_s);
        QCOMPARE(f.w.DBEdit7->text(), u"Ústí nad Labem"_s);
        f.w.Button16->click(); // nothing taken: the chosen payer stays
        QCOMPARE(f.w.DBEdit1->text(), u"45274649"_s);
        f.issueIn2024();
        f.writeInvoice();
    };
    f.commands.generaceFaktury();
    QCOMPARE(f.value(u"SELECT CONCAT_WS('|', ICO, DICO, ODB1) FROM fakt"_s),
             u"45274649|CZ45274649|Ústecké sklárny s.r.o."_s);
    QCOMPARE(f.value(u"SELECT GROUP_CONCAT(DISTINCT CONCAT(P_id, ':', P_ICO)) FROM obj WHERE CISLOFAKT = "
                     "'240100001'"_s),
             u"2:45274649"_s);
}

// "Vytvořit fakturu" of the editor: one line, the question names the order, and the editor's
// claim on its order outlasts the invoice window.
void TstGfaktury::fromOrderEditor() {
    Fixture f(u"gfaktury_editor"_s);
    f.t.db.execSql(u"UPDATE obj SET pcpracuje = 'DU', V_DATUM = '12.6.2024' WHERE CISLOC = '202400001'"_s);
    OrderStore orders(f.t.session.db, f.t.session.cisloPC);
    orders.prepareCopyOf(u"202400001"_s);
    f.script = [&] {
        QVERIFY(!f.w.CheckBox1->isVisible());
        QCOMPARE(f.w.DBGrid1->rowCount(), 1);
        QCOMPARE(f.w.DBDateEdit1->date(), QDate(2024, 6, 12));
        QCOMPARE(f.w.DBEdit15->text(), u"OBJ-1"_s);
        f.w.Button4->click();
    };
    QVERIFY(!f.commands.fromOrder());
    QCOMPARE(f.value(u"SELECT pcpracuje FROM obj WHERE CISLOC = '202400001'"_s), u"DU"_s);
    f.script = [&] {
        f.issueIn2024();
        f.writeInvoice();
    };
    QVERIFY(f.commands.fromOrder());
    QCOMPARE(f.t.dialogs.last().text, u"Vytvořit fakturu?\rčíslo objednávky 202400001"_s);
    QCOMPARE(f.value(u"SELECT CISLOFAKT FROM obj WHERE CISLOC = '202400001'"_s), u"240100001"_s);
    QCOMPARE(f.t.processes.runs.value(0).arguments, (QStringList{u"/FAPDF"_s, u"240100001"_s}));
}

// "Oprava faktury" deleting a line: that order loses the invoice number, the invoice keeps its
// number and the other line, the print program shows it again.
void TstGfaktury::correctionDeletesLine() {
    Fixture f(u"gfaktury_correct"_s);
    f.list.cisloc = u"202400001"_s;
    f.script = [&] {
        f.issueIn2024();
        f.writeInvoice();
    };
    f.commands.generaceFaktury();
    f.t.processes.clear();

    f.list.cisloc = u"202400002"_s;
    f.script = [&] {
        QCOMPARE(f.w.Button3->text(), u"opravit fakturu"_s);
        QCOMPARE(f.w.ComboBox1->currentText(), u"dph 21"_s);
        QCOMPARE(f.w.DBDateEdit2->date(), QDate(2024, 6, 14));
        QCOMPARE(f.w.RxSpinEdit1->value(), 30);
        f.w.DBGrid1->setCurrentCell(1, TFgfaktury::TEXT);
        f.t.dialogs.answerYes();
        f.w.Button2->click();
        QCOMPARE(f.t.dialogs.last().text, u"Opravdu smazat řádek?\rčíslo objednávky 202400002"_s);
        QCOMPARE(f.w.DBEdit11->text(), czech(u"1 210"_s));
        f.writeInvoice();
    };
    f.commands.opravaFaktury();
    QCOMPARE(f.t.dialogs.last().text, u"Zapsat opravu faktury?\rčíslo faktury 240100001"_s);
    QCOMPARE(f.value(u"SELECT GROUP_CONCAT(CONCAT(CISLOC, ':', CISLOFAKT) ORDER BY CISLOC) FROM obj "
                     "WHERE CISLOC IN ('202400001', '202400002')"_s),
             u"202400001:240100001,202400002:"_s);
    QCOMPARE(f.value(u"SELECT CONCAT_WS('|', COUNT(*), MIN(CFAKT)) FROM fakt"_s), u"1|240100001"_s);
    QCOMPARE(f.value(u"SELECT GROUP_CONCAT(CISLOC) FROM fakt_rad"_s), u"202400001"_s);
    QCOMPARE(f.t.processes.runs.value(0).arguments, (QStringList{u"/FAPDF"_s, u"240100001"_s}));
    QCOMPARE(f.value(u"SELECT COUNT(*) FROM obj WHERE pcpracuje <> ''"_s), u"0"_s);
    // The ISDOC file beside the PDF is the corrected invoice.
    QFile isdoc(f.t.file(u"fa240100001.isdoc"_s));
    QVERIFY(isdoc.open(QIODevice::ReadOnly));
    const QByteArray xml = isdoc.readAll();
    QVERIFY(xml.contains("<ID>240100001</ID>"));
    QVERIFY(xml.contains("Brno - Praha"));
    QVERIFY(!xml.contains("Ostrava"));

    f.list.cisloc = u"202400002"_s; // no longer invoiced
    try {
        f.commands.opravaFaktury();
        QFAIL("not refused");
    } catch (const Refusal& r) {
        QCOMPARE(r.text(), u"Tento doklad není vyfakturován. "_s);
    }
}

// An order naming an invoice whose row is gone: refused before the window opens, nothing
// claimed, nothing printed.
void TstGfaktury::correctionOfMissingInvoiceRefused() {
    Fixture f(u"gfaktury_missing"_s);
    f.t.session.db.exec(u"UPDATE obj SET CISLOFAKT = '240199999' WHERE CISLOC = '202400001'"_s);
    f.list.cisloc = u"202400001"_s;
    bool shown = false;
    f.script = [&] { shown = true; };
    try {
        f.commands.opravaFaktury();
        QFAIL("not refused");
    } catch (const Refusal& r) {
        QCOMPARE(r.text(), u"Faktura 240199999 neexistuje."_s);
    }
    QVERIFY(!shown);
    QCOMPARE(f.value(u"SELECT COUNT(*) FROM obj WHERE pcpracuje <> ''"_s), u"0"_s);
    QVERIFY(f.t.processes.runs.isEmpty());
}

// "ČNB" beside "kurz": the bank's rate for the date of supply; a failed fetch leaves the rate.
void TstGfaktury::cnbRateForDateOfSupply() {
    Fixture f(u"gfaktury_cnb"_s);
    QFile ini(f.t.file(u"dorva.ini"_s));
    QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Append));
    ini.write(u"[Kurzy]\r\nURL=%1/denni_kurz.txt\r\nCAFile=%2\r\n"_s.arg(server_.baseUrl(), certs_.caFile())
                  .toUtf8());
    ini.close();
    f.list.cisloc = u"202400003"_s;
    f.script = [&] {
        f.w.DBDateEdit1->setDate(QDate(2024, 6, 20));
        f.w.Button13->click();
        QVERIFY(f.t.dialogs.calls().isEmpty());
        QCOMPARE(f.w.DBEdit13->text(), u"24,335"_s);
        QCOMPARE(server_.requests().last().value(u"target"_s).toString(),
                 u"/denni_kurz.txt?date=20.06.2024"_s);
        QFile page(f.t.file(u"chyba.txt"_s));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("Not found");
        page.close();
        server_.writeMap({u"404 * "_s + page.fileName()});
        f.w.DBEdit13->setText(u"25,1"_s);
        f.w.Button13->click();
        QCOMPARE(f.t.dialogs.last().kind, ScriptedDialogs::Kind::ShowError);
        QVERIFY(f.t.dialogs.last().text.contains(u"kurz zůstává beze změny"_s, Qt::CaseInsensitive));
        QCOMPARE(f.w.DBEdit13->text(), u"25,1"_s);
        f.issueIn2024();
        f.writeInvoice();
    };
    f.commands.generaceFaktury();
    server_.writeMap({u"200 * "_s + fixturePath(u"invoicing/cnb_denni_kurz.txt"_s)});
    QCOMPARE(f.value(u"SELECT CONCAT_WS('|', CAST(KURZ AS CHAR), CAST(SUMA_ZV AS CHAR)) FROM fakt"_s),
             u"25.100000|25100.00"_s);
}

// "kurz" shows "##0.###" with a decimal comma; the shown text typed back changes nothing.
void TstGfaktury::rateShownToThreePlaces() {
    TestSession t(u"gfaktury_rate"_s);
    ScriptedPicker picker;
    InvoiceGeneration gen(t.session, picker);
    const std::pair<QString, QString> cases[] = {
        {u"24.335000"_s, u"24,335"_s}, {u"25"_s, u"25"_s},          {u"1.000000"_s, u"1"_s},
        {u"0.06117"_s, u"0,061"_s},    {u"24.3355"_s, u"24,336"_s}, {u"24.3345"_s, u"24,335"_s},
        {u"23.9995"_s, u"24"_s},       {u"25,1"_s, u"25,1"_s},      {u"kurz"_s, u"kurz"_s},
    };
    for (const auto& [rate, shown] : cases) {
        gen.header.kurz = rate;
        QCOMPARE(gen.rateShown(), shown);
        gen.rateTyped(shown);
        QCOMPARE(gen.header.kurz, rate);
    }
    gen.rateTyped(u" 24,5 "_s);
    QCOMPARE(gen.header.kurz, u"24,5"_s);
}

// The menu commands enabled and running; the editor's hook exists once the window is wired.
void TstGfaktury::menuCommandsWired() {
    Fixture f(u"gfaktury_wire"_s);
    QMainWindow main;
    for (const char* name : {"GeneraceFaktury", "OpravaFaktury"}) {
        auto* a = main.menuBar()->addAction(QString::fromLatin1(name));
        a->setObjectName(QString::fromLatin1(name));
        a->setEnabled(false);
    }
    const InvoicingLinks links = wireInvoicing(main, f.t.session, f.list);
    QVERIFY(links.fromOrder && links.opravaFaktury);
    auto* oprava = main.findChild<QAction*>(u"OpravaFaktury"_s);
    QVERIFY(oprava->isEnabled() && main.findChild<QAction*>(u"GeneraceFaktury"_s)->isEnabled());
    f.list.cisloc = u"202400001"_s;
    oprava->trigger();
    QCOMPARE(f.t.dialogs.last().text, u"Tento doklad není vyfakturován. "_s);
    // Refused before the window was needed: the window (made on first use) is not shown.
    for (const TFgfaktury* window : main.findChildren<TFgfaktury*>())
        QVERIFY(!window->isVisible());
}

// The editor's "Vytvořit fakturu" through the wired window: the price typed in the editor and not
// saved yet is what the invoice charges; the editor is told the invoice was written.
void TstGfaktury::editorButtonInvoicesEditedOrder() {
    Fixture f(u"gfaktury_hook"_s);
    QMainWindow main;
    const InvoicingLinks links = wireInvoicing(main, f.t.session, f.list);
    OrderStore orders(f.t.session.db, f.t.session.cisloPC);
    OrderEditor editor(f.t.session, orders, f.picker);
    editor.setInvoiceFromOrder(links.fromOrder);
    orders.prepareCopyOf(u"202400001"_s);
    editor.begin(1, Money(), Money::fromWhole(1000), Money(), QString(), true);
    QVERIFY(editor.fakturaEnabled);
    editor.pc = Money::fromWhole(1100);
    QTimer::singleShot(0, &main, [&] {
        auto* w = qobject_cast<TFgfaktury*>(QApplication::activeModalWidget());
        if (!w)
            return;
        w->DBDateEdit2->setDate(QDate(2024, 6, 14));
        f.t.dialogs.answerYes();
        w->Button3->click();
    });
    QVERIFY(editor.vytvoritFakturu());
    QCOMPARE(f.value(u"SELECT CONCAT_WS('|', CFAKT, CAST(CENA AS CHAR)) FROM fakt_rad"_s),
             u"240100001|1100.00"_s);
    QCOMPARE(f.value(u"SELECT CISLOFAKT FROM obj WHERE CISLOC = '202400001'"_s), u"240100001"_s);
}

QTEST_MAIN(TstGfaktury)
#include "tst_gfaktury.moc"
