#include "AccessibleNames.h"
#include "FakeLookupTool.h"
#include "GridFit.h"
#include "ScriptedPicker.h"
#include "TestSession.h"
#include "partners/CarrierBook.h"
#include "partners/ui/TFadresar.h"
#include "partners/ui/TFadresarDOPR.h"
#include "partners/ui/wire.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
struct Fixture {
    explicit Fixture(const QString& name) : t(name) {
        t.db.execFile(fixturePath(u"partners/partners.sql"_s));
    }
    QString value(const QString& sql) { return t.db.db().scalar(sql).toString(); }

    TestSession t;
    FakeLookupTool tool;
    Session session{t.session.db, t.session.cisloPC, t.dialogs, tool, t.clock, t.session.programFolder};
    ScriptedPicker picker;
};
} // namespace

// The address-book windows offscreen with scripted boxes and pick-list.
class TstAdresar : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void correctRequestSavesAndAnswers();
    void browseCancelTitleSearchAndAres();
    void carrierBook();
    void escapeAsksBeforeDroppingTyping();
    void menuItemsWired();
};

void TstAdresar::correctRequestSavesAndAnswers() {
    Fixture f(u"win_correct"_s);
    TFadresar w(f.session, f.picker, PayerRequest::Correct, 1);
    w.show();
    QCOMPARE(w.windowTitle(), u"Číselník plátců"_s);
    QCOMPARE(w.Panel2->width(), 520);
    QCOMPARE(w.lineEdit(u"ICO"_s)->text(), u"25596641"_s);
    QCOMPARE(w.focusWidget(), w.lineEdit(u"ICO"_s));
    QVERIFY_COLUMNS_WHOLE(*w.DBGrid1);
    QCOMPARE(w.DBGrid1->model()->headerData(0, Qt::Horizontal).toString(), u"Adresa celá"_s);
    QVERIFY_CONTROLS_NAMED(&w);
    // Each field holds what its column of platce holds.
    QCOMPARE(w.lineEdit(u"ICO"_s)->maxLength(), 10);
    QCOMPARE(w.lineEdit(u"ADRPSC"_s)->maxLength(), 6);
    QCOMPARE(w.lineEdit(u"EMAIL4"_s)->maxLength(), 50);
    const QString before = w.ADRESA->toPlainText();
    w.ADRESA->setPlainText(QString(300, u'x'));
    QCOMPARE(w.ADRESA->toPlainText().size(), 250);
    w.ADRESA->setPlainText(before);

    w.lineEdit(u"ADR2"_s)->setText(u"Brno-střed"_s);
    w.Button8->click(); // dlouhá adresa na OBJ
    QCOMPARE(w.ADRESA->toPlainText(), u"Alfa Trans s.r.o., Brno-střed"_s);
    w.Button4->click(); // Zapsat
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QCOMPARE(w.answer(), std::optional<int>(1));
    QCOMPARE(f.value(u"SELECT ADRESA FROM platce WHERE id = 1"_s), u"Alfa Trans s.r.o., Brno-střed"_s);
}

void TstAdresar::browseCancelTitleSearchAndAres() {
    Fixture f(u"win_browse"_s);
    TFadresar w(f.session, f.picker, PayerRequest::Correct, 1);
    w.show();
    w.Button5->click(); // Zpět in the panel drops the request
    QCOMPARE(w.Panel2->width(), 0);
    QVERIFY(w.isVisible());

    f.picker.answers << u"2"_s;
    w.DBGrid1->horizontalHeader()->sectionClicked(1);
    QCOMPARE(f.picker.requests.last().mode, 5);
    QCOMPARE(f.picker.requests.last().caption, u"    vyhledat partnera"_s);
    QCOMPARE(w.currentRow(), 1);

    w.Button1->click(); // Opravit payer 2
    QCOMPARE(w.lineEdit(u"ICO"_s)->text(), u"00000019"_s);
    f.tool.answer = FakeLookupTool::karesor(u"Beta Logistik a.s."_s, u"CZ00000019"_s, QString(), u"5"_s,
                                            QString(), u"25001"_s, u"Brandýs nad Labem"_s);
    w.Button7->click(); // Ares
    QCOMPARE(f.tool.runs.last().arguments, QStringList{u"00000019"_s});
    QCOMPARE(w.lineEdit(u"ADR3"_s)->text(), u" 5"_s);
    QCOMPARE(w.lineEdit(u"ADR5"_s)->text(), u"Brandýs nad Labem"_s);
    QCOMPARE(f.value(u"SELECT ADR1 FROM platce WHERE id = 2"_s), u"Beta Logistik"_s);

    f.tool.answer.reset();
    w.Button7->click();
    QCOMPARE(f.t.dialogs.last().text, u"Není komunikace s ARES. "_s);
    QCOMPARE(w.lineEdit(u"ADR1"_s)->text(), u"Beta Logistik a.s."_s);

    w.Button4->click(); // saved, but the request was dropped: the window stays
    QVERIFY(w.isVisible());
    QCOMPARE(w.answer(), std::nullopt);
    QCOMPARE(f.value(u"SELECT CONCAT(ADR1, '|', DIC) FROM platce WHERE id = 2"_s),
             u"Beta Logistik a.s.|CZ00000019"_s);
    w.Button3->click();
    QVERIFY(!w.isVisible());
}

void TstAdresar::escapeAsksBeforeDroppingTyping() {
    Fixture f(u"win_escape"_s);
    {
        // Esc in an edit nobody typed into closes at once.
        TFadresar w(f.session, f.picker, PayerRequest::Correct, 1);
        w.show();
        QTest::keyClick(w.lineEdit(u"ICO"_s), Qt::Key_Escape);
        QVERIFY(!w.isVisible());
        QVERIFY(f.t.dialogs.calls().isEmpty());
    }
    TFadresar w(f.session, f.picker, PayerRequest::Correct, 1);
    w.show();
    w.lineEdit(u"ADR2"_s)->setText(u"Brno-střed"_s);
    f.t.dialogs.answerNo();
    QTest::keyClick(w.lineEdit(u"ADR2"_s), Qt::Key_Escape);
    QCOMPARE(f.t.dialogs.last().text, u"Zahodit rozepsané změny?"_s);
    QVERIFY(w.isVisible());
    QCOMPARE(w.lineEdit(u"ADR2"_s)->text(), u"Brno-střed"_s);
    f.t.dialogs.answerYes();
    QTest::keyClick(w.lineEdit(u"ADR2"_s), Qt::Key_Escape);
    QVERIFY(!w.isVisible());
    QVERIFY(f.t.dialogs.allAnswered());
    QCOMPARE(f.value(u"SELECT ADR2 FROM platce WHERE id = 1"_s) == u"Brno-střed"_s, false);
}

void TstAdresar::carrierBook() {
    Fixture f(u"win_carrier"_s);
    TFadresarDOPR w(f.session, f.picker);
    w.show();
    QCOMPARE(w.windowTitle(), u"Číselník dopravců"_s);
    QCOMPARE(w.Panel2->width(), 0);
    QVERIFY_COLUMNS_WHOLE(*w.DBGrid1);

    f.picker.answers << u"2"_s;
    w.DBGrid1->horizontalHeader()->sectionClicked(2);
    QCOMPARE(f.picker.requests.last().mode, 15);
    QCOMPARE(f.picker.requests.last().sloup, u"ADRESA"_s);
    QCOMPARE(f.picker.requests.last().caption, u"    vyhledat dopravce v ADRESA"_s);
    QCOMPARE(w.currentRow(), 1);

    w.Button1->click();
    QCOMPARE(w.Panel2->width(), 520);
    QCOMPARE(w.focusWidget(), w.RAAL);
    QCOMPARE(w.DBEdit1->text(), u"2"_s);
    QVERIFY(w.DBEdit1->isReadOnly());
    QVERIFY_CONTROLS_NAMED(&w);
    // The columns of dopravce; the RAAL code is shorter than its column.
    QCOMPARE(w.lineEdit(u"ADRESA"_s)->maxLength(), 90);
    QCOMPARE(w.lineEdit(u"EMAIL"_s)->maxLength(), 100);
    QCOMPARE(w.RAAL->maxLength(), CarrierBook::kRaalLength);
    w.RAAL->selectAll();
    QTest::keyClicks(w.RAAL, u"ZKLMN"_s);
    QCOMPARE(w.RAAL->text(), u"ZKL"_s);

    f.t.dialogs.answerYes();
    w.lineEdit(u"EMAIL"_s)->setText(u"nový@zk.cz"_s);
    w.Button6->click(); // ">"
    QCOMPARE(f.value(u"SELECT D_EMAIL FROM obj WHERE id = 2"_s), u"nový@zk.cz"_s);
    w.Button4->click();
    QCOMPARE(w.Panel2->width(), 0);
    QCOMPARE(f.value(u"SELECT CONCAT(RAAL, '|', EMAIL) FROM dopravce WHERE id = 2"_s), u"ZKL|nový@zk.cz"_s);
}

void TstAdresar::menuItemsWired() {
    Fixture f(u"win_wire"_s);
    QMainWindow main;
    for (const char* name : {"AdresarPlatce", "AdresarDopravce"}) {
        auto* a = new QAction(&main);
        a->setObjectName(QString::fromLatin1(name));
        a->setEnabled(false);
    }
    wirePartners(main, f.session);
    for (const char* name : {"AdresarPlatce", "AdresarDopravce"})
        QVERIFY(main.findChild<QAction*>(QString::fromLatin1(name))->isEnabled());
}

QTEST_MAIN(TstAdresar)
#include "tst_adresar.moc"
