// The pick-list: its rows per mode against a real MariaDB, and the dialog offscreen with the
// scripted boxes.
#include "TestSession.h"
#include "common/Refusal.h"
#include "common/WorkingCopy.h"
#include "core/PickList.h"
#include "core/ui/TFhledat.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Types a text key by key (press and release), Czech letters included.
void type(QWidget* w, const QString& text) {
    for (const QChar c : text) {
        QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}
} // namespace

class TstPickList : public QObject {
    Q_OBJECT
    TestSession t{u"picklist"_s};
    Db& db() { return t.db.db(); }

    QString id(const QString& sql) { return db().scalar(sql).toString(); }
    static QStringList texts(const PickList& l) {
        QStringList out;
        for (const auto& r : l.rows())
            out << r.nazev;
        return out;
    }
    PickRequest request(int mode, const QString& sloup = {}, const RowCondition& c = {}) {
        return {mode, u"    vyhledat"_s, sloup, c};
    }

private Q_SLOTS:
    void initTestCase() {
        db().exec(u"INSERT INTO dopravce (RAAL, ADRESA, EMAIL, TELEFON) VALUES "
                  "('R1', 'Zeta Trans', 'z@t.cz', '111'), ('R2', 'Alfa Cargo', NULL, '222')"_s);
        db().exec(u"INSERT INTO mista (ADRESA, ADR2) VALUES ('Nové Město, ŽĎÁR nad Sázavou', 'sklad 2'), "
                  "('Brno', ''), ('Žďárec', NULL)"_s);
        db().exec(u"INSERT INTO datum2_n (N_DATUM2) VALUES ('ráno'), ('do 12:00')"_s);
        db().exec(u"INSERT INTO typzbozi (POPIS) VALUES ('palety'), ('kabely')"_s);
        db().exec(u"INSERT INTO platce (ADRESA, ICO) VALUES ('Plátce Žluťoučký', '12345678')"_s);
        db().exec(
            u"INSERT INTO obj (ROK, CISOBJ, CISLOC, DATUM, D_ADRESA) VALUES "
            "(2024, 1, '202400001', '2024-03-05', 'O''Neil spol.'), "
            "(2024, 2, '202400002', '2024-03-06', 'Beta'), (2023, 9, '202300009', '2023-01-02', 'Gama')"_s);
    }

    // nazev and order of every code-list mode.
    void codeLists_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("carriers") << 0
                                  << QStringList{u"R2 # Alfa Cargo #  # 222"_s,
                                                 u"R1 # Zeta Trans # z@t.cz # 111"_s};
        QTest::newRow("places") << 1
                                << QStringList{u"Brno   "_s, u"Nové Město, ŽĎÁR nad Sázavou   sklad 2"_s,
                                               u"Žďárec   "_s};
        QTest::newRow("date texts") << 2 << QStringList{u"do 12:00"_s, u"ráno"_s};
        QTest::newRow("goods") << 4 << QStringList{u"kabely"_s, u"palety"_s};
        QTest::newRow("payers") << 5 << QStringList{u"Plátce Žluťoučký # 12345678"_s};
    }
    void codeLists() {
        QFETCH(int, mode);
        QFETCH(QStringList, rows);
        PickList l(db(), u"DU"_s);
        l.start(request(mode));
        l.fetch({});
        QCOMPARE(texts(l), rows);
        QVERIFY(l.canDelete());
    }

    void phrase_data() {
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("lower case Czech in the middle")
            << u"žďár"_s << QStringList{u"Nové Město, ŽĎÁR nad Sázavou   sklad 2"_s, u"Žďárec   "_s};
        QTest::newRow("second line") << u"SKLAD"_s
                                     << QStringList{u"Nové Město, ŽĎÁR nad Sázavou   sklad 2"_s};
        QTest::newRow("nothing") << u"xyz"_s << QStringList{};
        QTest::newRow("empty") << u""_s
                               << QStringList{u"Brno   "_s, u"Nové Město, ŽĎÁR nad Sázavou   sklad 2"_s,
                                              u"Žďárec   "_s};
    }
    void phrase() {
        QFETCH(QString, phrase);
        QFETCH(QStringList, rows);
        PickList l(db(), u"DU"_s);
        l.start(request(1));
        l.fetch(phrase);
        QCOMPARE(texts(l), rows);
    }

    void results() {
        PickList l(db(), u"DU"_s);
        l.start(request(4));
        l.fetch(u"pal"_s);
        QCOMPARE(l.resultOf(0), u"palety"_s); // mode 4: the text
        QCOMPARE(l.resultOf(1), QString());
        l.start(request(1));
        l.fetch(u"brno"_s);
        QCOMPARE(l.resultOf(0), id(u"SELECT id FROM mista WHERE ADRESA = 'Brno'"_s));
    }

    // The modes over documents list the caller's column under its condition, values bound.
    void documentModes() {
        PickList l(db(), u"DU"_s);
        RowCondition c;
        c.addInteger(u"rok"_s, RowCondition::Op::Eq, 2024);
        l.start(request(11, u"d_adresa"_s, c));
        l.fetch({});
        QCOMPARE(texts(l), QStringList({u"Beta"_s, u"O'Neil spol."_s})); // by CISLOC descending
        QVERIFY(!l.canDelete());
        QVERIFY_THROWS_EXCEPTION(Refusal, l.remove(0));

        RowCondition quote;
        quote.addText(u"D_ADRESA"_s, RowCondition::Op::Eq, u"O'Neil spol."_s);
        l.start(request(11, u"DATUM"_s, quote));
        l.fetch({});
        QCOMPARE(texts(l), QStringList({u"5.3.2024"_s}));
        QCOMPARE(l.resultOf(0), id(u"SELECT id FROM obj WHERE CISLOC = '202400001'"_s));

        // A name that is not a column of the table never reaches SQL.
        QVERIFY_THROWS_EXCEPTION(Refusal, l.start(request(11, u"id FROM obj; DROP TABLE obj --"_s)));
        QVERIFY_THROWS_EXCEPTION(Refusal, l.start(request(3)));

        // Mode 16 lists this workstation's payment-order working table.
        const WorkingCopy wc(u"DU"_s);
        db().batch(wc.paymentsToOrder(QDate(2030, 1, 1)));
        db().exec(u"INSERT INTO tmpDUpri (CISLOC, D_ADRESA) VALUES ('202400001', 'Dopravce X')"_s);
        l.start(request(16, u"D_ADRESA"_s));
        l.fetch(u"x"_s);
        QCOMPARE(texts(l), QStringList({u"Dopravce X"_s}));
    }

    void removeRow() {
        db().exec(u"INSERT INTO typzbozi (POPIS) VALUES ('smazat mě')"_s);
        PickList l(db(), u"DU"_s);
        l.start(request(4));
        l.fetch(u"smazat"_s);
        QCOMPARE(l.rows().size(), 1);
        l.remove(0);
        QCOMPARE(l.rows().size(), 0);
        QCOMPARE(id(u"SELECT COUNT(*) FROM typzbozi WHERE POPIS = 'smazat mě'"_s), u"0"_s);
        QCOMPARE(id(u"SELECT COUNT(*) FROM typzbozi"_s), u"2"_s);
    }

    // --- The dialog --------------------------------------------------------------------------

    void dialogTypingNarrowsAfterThePause() {
        TFhledat w(t.session);
        QVERIFY(w.prepare({1, u"    vyhledat místo"_s, {}, {}}));
        w.show();
        QCOMPARE(w.windowTitle(), u"    vyhledat místo"_s);
        QCOMPARE(w.DBGrid1->model()->rowCount(), 3);
        QVERIFY(w.Button3->isEnabled());
        type(w.Edit1, u"žďár"_s);
        QCOMPARE(w.DBGrid1->model()->rowCount(), 3); // not at once
        QTRY_COMPARE_WITH_TIMEOUT(w.DBGrid1->model()->rowCount(), 2, 3000);
        QCOMPARE(w.DBGrid1->model()->index(0, 0).data().toString(),
                 u"Nové Město, ŽĎÁR nad Sázavou   sklad 2"_s);
        // Enter takes the current row.
        QTest::keyClick(w.DBGrid1, Qt::Key_Return);
        QVERIFY(!w.isVisible());
        QCOMPARE(w.vyhl, id(u"SELECT id FROM mista WHERE ADR2 = 'sklad 2'"_s));
        QCOMPARE(w.Edit1->text(), QString()); // the phrase is cleared on closing
    }

    void dialogResults() {
        TFhledat w(t.session);
        // Double click in mode 4 returns the text.
        QVERIFY(w.prepare({4, u"    vyhledat typ"_s, {}, {}}));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QRect cell = w.DBGrid1->visualRect(w.DBGrid1->model()->index(1, 0));
        QTest::mouseClick(w.DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(w.DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(w.vyhl, u"palety"_s);

        // "převzít" on an empty list gives nothing, like "zpět" and the close box.
        QVERIFY(w.prepare({4, u"    vyhledat typ"_s, {}, {}}));
        w.show();
        type(w.Edit1, u"nic takového"_s);
        QTRY_COMPARE_WITH_TIMEOUT(w.DBGrid1->model()->rowCount(), 0, 3000);
        w.Button1->click();
        QCOMPARE(w.vyhl, QString());
        QVERIFY(w.prepare({4, {}, {}, {}}));
        w.show();
        w.Button2->click();
        QCOMPARE(w.vyhl, QString());
        QVERIFY(w.prepare({4, {}, {}, {}}));
        w.show();
        w.close();
        QCOMPARE(w.vyhl, QString());

        // Resized by the user, it opens at that size next time.
        w.show();
        w.resize(700, 520);
        w.close();
        TFhledat again(t.session);
        QCOMPARE(again.size(), QSize(700, 520));
    }

    void dialogDelete() {
        db().exec(u"INSERT INTO datum2_n (N_DATUM2) VALUES ('večer')"_s);
        TFhledat w(t.session);
        QVERIFY(w.prepare({2, u"    vyhledat text"_s, {}, {}}));
        w.show();
        type(w.Edit1, u"večer"_s);
        QTRY_COMPARE_WITH_TIMEOUT(w.DBGrid1->model()->rowCount(), 1, 3000);
        t.dialogs.answerNo();
        w.Button3->click();
        QCOMPARE(t.dialogs.last().text, u"smazat vybraný řádek?"_s);
        QCOMPARE(t.dialogs.last().type, MsgType::Warning);
        QCOMPARE(w.DBGrid1->model()->rowCount(), 1);
        t.dialogs.answerYes();
        w.Button3->click();
        QCOMPARE(w.DBGrid1->model()->rowCount(), 0);
        QCOMPARE(id(u"SELECT COUNT(*) FROM datum2_n WHERE N_DATUM2 = 'večer'"_s), u"0"_s);
        QVERIFY(t.dialogs.allAnswered());

        RowCondition c;
        c.addInteger(u"rok"_s, RowCondition::Op::Eq, 2024);
        for (int mode : {11, 12, 13, 15, 16}) {
            QVERIFY(w.prepare({mode, u"    vyhledat v "_s, u"id"_s, mode == 11 ? c : RowCondition()}));
            QVERIFY2(!w.Button3->isEnabled(), qPrintable(QString::number(mode)));
        }
    }

    void dialogRefusedRequest() {
        TFhledat w(t.session);
        t.dialogs.clear();
        QVERIFY(!w.prepare({11, {}, u"neni_sloupec"_s, {}}));
        QCOMPARE(t.dialogs.calls().size(), 1);
        QCOMPARE(t.dialogs.last().kind, ScriptedDialogs::Kind::ShowError);
    }
};

QTEST_MAIN(TstPickList)
#include "tst_picklist.moc"
