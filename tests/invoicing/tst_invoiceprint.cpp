#include "AccessibleNames.h"
#include "ScriptedOrderList.h"
#include "TestSession.h"
#include "common/IniFile.h"
#include "invoicing/CorrectiveDocument.h"
#include "invoicing/ui/TFtiskoprdd.h"
#include "invoicing/ui/wire.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

// "Tisk fakrury" and "Tisk opravný DD" from the menu: refused for an order without an invoice,
// otherwise the print program run for the invoice (with the case reference for the corrective
// document) after the old fa.pdf is gone.
class TstInvoicePrint : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void printsInvoiceOfCurrentOrder();
    void correctiveDocumentKeepsReference();
    void writesIsdocBesideThePdf();
};

void TstInvoicePrint::printsInvoiceOfCurrentOrder() {
    TestSession t(u"invoiceprint"_s);
    t.db.execFile(fixturePath(u"invoicing/generate.sql"_s));
    QMainWindow main;
    for (const char* name : {"TiskFaktury", "TiskOpravnyDD"}) {
        auto* a = main.menuBar()->addAction(QString::fromLatin1(name));
        a->setObjectName(QString::fromLatin1(name));
        a->setEnabled(false);
    }
    ScriptedOrderList list;
    wireInvoicing(main, t.session, list);
    auto* tisk = main.findChild<QAction*>(u"TiskFaktury"_s);
    auto* opravny = main.findChild<QAction*>(u"TiskOpravnyDD"_s);
    QVERIFY(tisk->isEnabled() && opravny->isEnabled());

    list.cisloc = u"202400001"_s;
    for (QAction* a : {tisk, opravny}) {
        a->trigger();
        QCOMPARE(t.dialogs.last().text, u"Tento doklad není vyfakturován. "_s);
    }
    QVERIFY(t.processes.runs.isEmpty());

    list.cisloc = u"202400005"_s; // invoice 230100001
    QFile stale(t.file(u"fa.pdf"_s));
    QVERIFY(stale.open(QIODevice::WriteOnly) && stale.write("x") == 1);
    stale.close();
    tisk->trigger();
    QVERIFY(!QFile::exists(t.file(u"fa.pdf"_s)));
    QCOMPARE(t.processes.runs.size(), 1);
    QCOMPARE(t.processes.runs[0].program, t.file(u"fosk"_s));
    QCOMPARE(t.processes.runs[0].arguments, (QStringList{u"/FAPDF"_s, u"230100001"_s}));
    QVERIFY(t.processes.runs[0].wait);

    // The case reference typed, "Tisk"; the next showing keeps it, "Zpět" prints nothing. The
    // window stands in the middle of the screen, wherever the main window is.
    main.setGeometry(10, 10, 200, 150);
    main.show();
    QPoint offCentre(-1, -1);
    QStringList unnamed{u"(not shown)"_s};
    QTimer::singleShot(0, &main, [&offCentre, &unnamed] {
        auto* w = qobject_cast<TFtiskoprdd*>(QApplication::activeModalWidget());
        if (!w)
            return;
        offCentre = w->frameGeometry().center() - w->screen()->availableGeometry().center();
        unnamed = unnamedControls(w);
        w->Edit1->setText(u"PŘ-2024/7"_s);
        w->Button1->click();
    });
    opravny->trigger();
    QCOMPARE(t.processes.runs.size(), 2);
    QCOMPARE(t.processes.runs[1].arguments, (QStringList{u"/FAPDF"_s, u"230100001"_s, u"PŘ-2024/7"_s}));
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u"; ")));
    QVERIFY2(offCentre.manhattanLength() <= 2, qPrintable(u"%1,%2"_s.arg(offCentre.x()).arg(offCentre.y())));
    // Another reference typed and Esc: closed without a question or a print, the reference kept
    // for the next showing all the same.
    QString kept;
    QTimer::singleShot(0, &main, [&kept] {
        auto* w = qobject_cast<TFtiskoprdd*>(QApplication::activeModalWidget());
        if (!w)
            return;
        kept = w->Edit1->text();
        w->Edit1->setText(u"PŘ-2024/8"_s);
        QTest::keyClick(w->Edit1, Qt::Key_Escape);
    });
    opravny->trigger();
    QCOMPARE(kept, u"PŘ-2024/7"_s);
    QTimer::singleShot(0, &main, [&kept] {
        auto* w = qobject_cast<TFtiskoprdd*>(QApplication::activeModalWidget());
        if (!w)
            return;
        kept = w->Edit1->text();
        w->Button2->click();
    });
    opravny->trigger();
    QCOMPARE(kept, u"PŘ-2024/8"_s);
    QCOMPARE(t.processes.runs.size(), 2);
    QVERIFY(t.dialogs.callsOf(ScriptedDialogs::Kind::AskYesNo).isEmpty());
}

// The corrective document without its window: the reference goes to the print program and stays
// for the next invoice; an empty one prints the ordinary invoice.
void TstInvoicePrint::correctiveDocumentKeepsReference() {
    TestSession t(u"invoiceprint_corrective"_s);
    CorrectiveDocument d(t.session);
    d.begin(u"230100001"_s);
    d.caseReference = u"PŘ-2024/7"_s;
    d.print();
    d.begin(u"230100002"_s);
    QCOMPARE(d.caseReference, u"PŘ-2024/7"_s);
    d.print();
    d.caseReference.clear();
    d.print();
    QCOMPARE(t.processes.runs.size(), 3);
    QCOMPARE(t.processes.runs[0].arguments, (QStringList{u"/FAPDF"_s, u"230100001"_s, u"PŘ-2024/7"_s}));
    QCOMPARE(t.processes.runs[1].arguments, (QStringList{u"/FAPDF"_s, u"230100002"_s, u"PŘ-2024/7"_s}));
    QCOMPARE(t.processes.runs[2].arguments, (QStringList{u"/FAPDF"_s, u"230100002"_s}));
    QVERIFY(t.processes.runs[2].wait);
}

// "Tisk fakrury" also leaves the invoice's ISDOC file in the invoice PDF folder (the program folder
// when none is configured), unless dorva.ini turns that off.
void TstInvoicePrint::writesIsdocBesideThePdf() {
    TestSession t(u"invoiceprint_isdoc"_s);
    t.db.execFile(fixturePath(u"invoicing/generate.sql"_s));
    t.db.db().exec(u"INSERT INTO fakt (CFAKT, ODB1, VYSTAVENI, SUMA_ZV, SUMA_DPHV, SUMA_FA, ZAOK) "
                   "VALUES ('230100001', 'Alfa s.r.o.', '2023-01-10', 700, 147, 847, 847)"_s);
    t.db.db().exec(u"INSERT INTO fakt_rad (CFAKT, CISLOC, TEXT, CENA, DAN, DPH, CELKEM) "
                   "VALUES ('230100001', '202400005', 'Brno - Linz', 700, 21, 147, 847)"_s);
    QMainWindow main;
    auto* a = main.menuBar()->addAction(u"TiskFaktury"_s);
    a->setObjectName(u"TiskFaktury"_s);
    ScriptedOrderList list;
    list.cisloc = u"202400005"_s;
    wireInvoicing(main, t.session, list);
    // No invoice PDF folder configured: the program folder, where the print program puts the PDF.
    QCOMPARE(IniFile(t.file(u"dorva.ini"_s)).readString(u"Fmozno"_s, u"DirectoryEdit2_Text"_s, u"-"_s),
             u"-"_s);
    a->trigger();
    QVERIFY(t.dialogs.calls().isEmpty());
    QVERIFY(QFile::remove(t.file(u"fa230100001.isdoc"_s)));

    IniFile ini(t.file(u"dorva.ini"_s));
    QVERIFY(QDir().mkpath(t.file(u"fav"_s)));
    ini.writeString(u"Fmozno"_s, u"DirectoryEdit2_Text"_s, t.file(u"fav"_s));
    QVERIFY(ini.save());
    const QString isdoc = t.file(u"fav/fa230100001.isdoc"_s);
    a->trigger();
    QVERIFY(t.dialogs.calls().isEmpty());
    QFile f(isdoc);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray xml = f.readAll();
    QVERIFY(xml.contains("<ID>230100001</ID>"));
    QVERIFY(xml.contains("<PayableAmount>847.00</PayableAmount>"));
    f.close();

    QVERIFY(QFile::remove(isdoc));
    ini.writeString(u"Faktura"_s, u"ISDOC"_s, u"N"_s);
    QVERIFY(ini.save());
    a->trigger();
    QCOMPARE(t.processes.runs.size(), 3);
    QVERIFY(!QFile::exists(isdoc));
}

QTEST_MAIN(TstInvoicePrint)
#include "tst_invoiceprint.moc"
