#include "TestSession.h"
#include "core/OrderListHost.h"
#include "invoicing/ui/TFtiskoprdd.h"
#include "invoicing/ui/wire.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {
class ListHost : public OrderListHost {
public:
    QString cisloc;
    QString currentCisloc() const override { return cisloc; }
    QVariant currentValue(const QString&) const override { return {}; }
    void reloadAndMoveTo(const QString&) override {}
};
} // namespace

// "Tisk fakrury" and "Tisk opravný DD" from the menu: refused for an order without an invoice,
// otherwise the print program run for the invoice (with the case reference for the corrective
// document) after the old fa.pdf is gone.
class TstInvoicePrint : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void printsInvoiceOfCurrentOrder();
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
    ListHost list;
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

    // The case reference typed, "Tisk"; the next showing keeps it, "Zpět" prints nothing.
    QTimer::singleShot(0, &main, [] {
        auto* w = qobject_cast<TFtiskoprdd*>(QApplication::activeModalWidget());
        if (!w)
            return;
        w->Edit1->setText(u"PŘ-2024/7"_s);
        w->Button1->click();
    });
    opravny->trigger();
    QCOMPARE(t.processes.runs.size(), 2);
    QCOMPARE(t.processes.runs[1].arguments, (QStringList{u"/FAPDF"_s, u"230100001"_s, u"PŘ-2024/7"_s}));
    QString kept;
    QTimer::singleShot(0, &main, [&kept] {
        auto* w = qobject_cast<TFtiskoprdd*>(QApplication::activeModalWidget());
        if (!w)
            return;
        kept = w->Edit1->text();
        w->Button2->click();
    });
    opravny->trigger();
    QCOMPARE(kept, u"PŘ-2024/7"_s);
    QCOMPARE(t.processes.runs.size(), 2);
}

QTEST_MAIN(TstInvoicePrint)
#include "tst_invoiceprint.moc"
