#include "TestSession.h"
#include "core/ui/TFhledat.h"
#include "core/ui/TFprehled.h"
#include "core/ui/Unit1.h"
#include "payments/ui/SaldoModels.h"
#include "payments/ui/TFsaldo.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolTip>

using namespace Qt::StringLiterals;

namespace {
class RecordingLinks : public OverviewLinks {
public:
    void showOrdersOfMonth(int year, int month) override { calls << u"měsíc %1/%2"_s.arg(month).arg(year); }
    void showReceivables(const RowCondition& due, const QString&) override {
        calls << u"VF"_s + due.text();
        dueDates = due;
    }
    void showPayables(const RowCondition& c, const QString&) override { calls << u"PF"_s + c.text(); }
    QStringList calls;
    RowCondition dueDates;
};

// The middle of bar `index` of the chart's first bar series, in its view's viewport.
QPoint barCentre(QChartView& view, int index) {
    QChart* chart = view.chart();
    auto* series = qobject_cast<QAbstractBarSeries*>(chart->series().first());
    const qreal value = series->barSets().first()->at(index);
    const bool horizontal = series->type() == QAbstractSeries::SeriesTypeHorizontalBar;
    const QPointF at = horizontal ? QPointF(value / 2, index) : QPointF(index, value / 2);
    const QPointF scene = chart->mapToScene(chart->mapToPosition(at, series));
    return view.mapFromScene(scene);
}
} // namespace

// The overview window over the sums of a small fixture (today 14.6.2024): the charts and their
// tables with names a screen reader reads, a click on a bar, the PDF.
class TstPrehled : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void chartsAndTablesNamed();
    void barClickOpensFilteredList();
    void monthClickClosesForTheOrderList();
    void bucketListedInSaldoVF();
    void orderListOfMonth();
    void periodBackwardsRefused();
    void pdfA4Landscape();

private:
    std::unique_ptr<TestSession> t_;
};

void TstPrehled::initTestCase() {
    t_ = std::make_unique<TestSession>(u"prehled"_s);
    t_->db.execFile(fixturePath(u"core/overview.sql"_s));
}

void TstPrehled::chartsAndTablesNamed() {
    RecordingLinks links;
    TFprehled w(t_->session, links);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.windowTitle(), u"Přehled"_s);
    for (int i = 0; i < 4; ++i) {
        QVERIFY(!w.Charts[i]->accessibleName().isEmpty());
        QVERIFY(w.Tables[i]->accessibleName().startsWith(w.Charts[i]->accessibleName()));
        QCOMPARE(w.Tabs[i]->tabText(1), u"Tabulka"_s);
        QVERIFY(!w.Charts[i]->chart()->series().isEmpty());
    }
    QVERIFY(t_->dialogs.calls().isEmpty());
    // The same numbers in the tables, in the Czech form.
    QCOMPARE(w.Tables[0]->rowCount(), 12);
    QCOMPARE(w.Tables[0]->item(0, 0)->text(), u"1/2024"_s);
    QCOMPARE(w.Tables[0]->item(0, 1)->text(), u"300,50"_s);
    QCOMPARE(w.Tables[0]->item(0, 3)->text(), u"70,00"_s); // the year before
    QCOMPARE(w.Tables[0]->horizontalHeaderItem(3)->text(), u"zisk předchozího roku CZK"_s);
    QCOMPARE(w.Tables[1]->item(10, 0)->text(), u"ostatní"_s);
    QCOMPARE(w.Tables[1]->item(10, 1)->text(), u"3\u00a0000,00"_s);
    QCOMPARE(w.Tables[2]->item(4, 2)->text(), u"30\u00a0000,00"_s);
    QCOMPARE(w.Tables[3]->item(0, 0)->text(), u"Dopravce B"_s);
    // The bars carry the same amounts, and say them on hover.
    auto* ageing = qobject_cast<QAbstractBarSeries*>(w.Charts[2]->chart()->series().first());
    QCOMPARE(ageing->barSets().first()->at(3), 3255.56);
    Q_EMIT ageing->barSets().first()->hovered(true, 3);
    QCOMPARE(QToolTip::text(), u"61–90 dní po splatnosti: 3\u00a0255,56 CZK, faktur: 3"_s);
    auto* months = qobject_cast<QAbstractBarSeries*>(w.Charts[0]->chart()->series().first());
    Q_EMIT months->barSets().at(1)->hovered(true, 0);
    QCOMPARE(QToolTip::text(), u"1/2024: provize 15,25 CZK"_s);
}

void TstPrehled::barClickOpensFilteredList() {
    RecordingLinks links;
    TFprehled w(t_->session, links);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::mouseClick(w.Charts[2]->viewport(), Qt::LeftButton, {}, barCentre(*w.Charts[2], 4));
    QTest::mouseClick(w.Charts[3]->viewport(), Qt::LeftButton, {}, barCentre(*w.Charts[3], 1));
    QCOMPARE(links.calls,
             (QStringList{u"VF where SPLATNOST<='2024-03-15'"_s,
                          u"PF where SPLATNOST>='2024-06-14' and SPLATNOST<='2024-06-28' and D_id=1"_s}));
    QVERIFY(w.isVisible()); // the balances open over the overview
    // A click beside the bars opens nothing.
    links.calls.clear();
    for (QChartView* v : w.Charts)
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, QPoint(3, 3));
    QCOMPARE(links.calls, QStringList());
}

void TstPrehled::monthClickClosesForTheOrderList() {
    RecordingLinks links;
    TFprehled w(t_->session, links);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::mouseClick(w.Charts[0]->viewport(), Qt::LeftButton, {}, barCentre(*w.Charts[0], 0));
    QCOMPARE(links.calls, QStringList{u"měsíc 1/2024"_s});
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QVERIFY(!w.isVisible());
    // Enter on a row of the table does the same.
    links.calls.clear();
    w.show();
    w.Tabs[0]->setCurrentIndex(1);
    w.Tables[0]->setCurrentCell(2, 0);
    w.Tables[0]->setFocus();
    QTest::keyClick(w.Tables[0], Qt::Key_Return);
    QCOMPARE(links.calls, QStringList{u"měsíc 3/2024"_s});
}

// "Saldo VF" opened for a bucket lists exactly that bucket's invoices, whatever dates it keeps.
void TstPrehled::bucketListedInSaldoVF() {
    RecordingLinks links;
    TFprehled w(t_->session, links);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.bucketClicked(3);
    TFhledat picker(t_->session);
    TFsaldo saldo(t_->session, picker, BalancePreset{links.dueDates, u"61–90 dní po splatnosti"_s});
    saldo.CheckBox2->setChecked(true); // would narrow the list by the issue date
    saldo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&saldo));
    QVERIFY(!saldo.CheckBox2->isChecked());
    QCOMPARE(saldo.ComboBox1->currentIndex(), 1); // "jen neuhrazené"
    QCOMPARE(saldo.model()->rowCount(), 3);
    QVERIFY(saldo.windowTitle().endsWith(u"61–90 dní po splatnosti"_s));
    QCOMPARE(saldo.balances().condition().text(),
             u" where UHRADA<>ZAOK and SPLATNOST>='2024-03-16' and SPLATNOST<='2024-04-14'"_s);
    saldo.reject();
}

// The main window lists the month a bar stands for.
void TstPrehled::orderListOfMonth() {
    t_->writeIni();
    TForm1 form(t_->session);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* day = form.findChild<QCheckBox*>(u"CheckBox1"_s);
    day->setChecked(true);
    OrderListHost& host = form;
    host.showMonth(2023, 12);
    auto* month = form.findChild<QCheckBox*>(u"CheckBox2mesic"_s);
    QVERIFY(month->isChecked());
    QVERIFY(!day->isChecked());
    QCOMPARE(month->text(), u"pro měsíc 12"_s);
    QCOMPARE(form.findChild<QTableView*>(u"DBGrid1"_s)->model()->rowCount(), 1);
    QCOMPARE(host.currentCisloc(), u"202300002"_s);
    QVERIFY(t_->dialogs.calls().isEmpty());
}

void TstPrehled::periodBackwardsRefused() {
    RecordingLinks links;
    TFprehled w(t_->session, links);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.RadioObdobi->setChecked(true);
    w.DateOd->setDate(QDate(2024, 5, 1));
    w.DateDo->setDate(QDate(2024, 2, 1));
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    QCOMPARE(t_->dialogs.calls().size(), 1);
    QVERIFY(t_->dialogs.last().text.contains(u"končí dříve"_s));
    t_->dialogs.clear();
    w.DateDo->setDate(QDate(2024, 6, 1));
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    QVERIFY(t_->dialogs.calls().isEmpty());
    QCOMPARE(w.Tables[0]->rowCount(), 2);
    QCOMPARE(w.Tables[0]->item(0, 0)->text(), u"5/2024"_s);
}

void TstPrehled::pdfA4Landscape() {
    RecordingLinks links;
    TFprehled w(t_->session, links);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    qputenv("FOSK_PREVIEW_TO", t_->folder.path().toUtf8() + "/nahled");
    QTest::mouseClick(w.ButtonTisk, Qt::LeftButton);
    qunsetenv("FOSK_PREVIEW_TO");
    const QString pdf = t_->folder.path() + u"/nahled/prehled.pdf"_s;
    QVERIFY(QFile::exists(pdf));
    QProcess info;
    info.start(u"pdfinfo"_s, {pdf});
    QVERIFY(info.waitForFinished());
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    QVERIFY2(out.contains(u"841.89 x 595.28"_s) || out.contains(u"842 x 595"_s), qPrintable(out));
    QProcess text;
    text.start(u"pdftotext"_s, {pdf, u"-"_s});
    QVERIFY(text.waitForFinished());
    const QString words = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY2(words.contains(u"Přehled – rok 2024"_s), qPrintable(words));
    QVERIFY2(words.contains(u"Tržby podle plátců"_s), qPrintable(words));
}

QTEST_MAIN(TstPrehled)
#include "tst_prehled.moc"
