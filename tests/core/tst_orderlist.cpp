// The order list window against a small fixture: selection condition, sums, colours,
// current-row rules, refresh and print of the list.
#include "ScriptedDialogs.h"
#include "TestDb.h"
#include "common/Clock.h"
#include "common/IniFile.h"
#include "core/OrderList.h"
#include "core/OrderListModel.h"
#include "core/Startup.h"
#include "core/Unit1.h"
#include "core/services/ProcessRunner.h"

#include <QCheckBox>
#include <QColor>
#include <QBrush>
#include <QDateEdit>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {
struct RecordingRunner : ProcessRunner {
    struct Run {
        QString program;
        QStringList args;
        bool hidden, wait;
    };
    QList<Run> runs;
    ProcessStatus run(const QString& program, const QStringList& args, bool hidden, bool wait) override {
        runs.append({program, args, hidden, wait});
        ProcessStatus s;
        s.started = s.finished = true;
        s.exitCode = 0;
        return s;
    }
    bool openDocument(const QString&) override { return true; }
};

const QString nbsp = QString(QChar(0x00a0));
} // namespace

class TstOrderList : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db;
    QTemporaryDir folder;
    ScriptedDialogs dialogs;
    RecordingRunner runner;
    FixedClock clock{QDateTime(QDate(2024, 6, 14), QTime(10, 30, 5))};

    std::unique_ptr<TForm1> openWindow(int year) {
        db->writeIni(folder.filePath("dorva.ini"));
        IniFile ini(folder.filePath("dorva.ini"));
        ini.writeString("TForm1", "RxSpinEdit1_Value", QString::number(year));
        ini.save();
        auto w = std::make_unique<TForm1>(MainContext{dialogs, runner, clock, folder.path() + "/"}, db->settings());
        w->show();
        return w;
    }
    int rowOf(TForm1& w, const QString& cisloc) { return w.model()->rowOfCisloc(cisloc); }
    QVariant colour(TForm1& w, const QString& cisloc) {
        return w.model()->data(w.model()->index(rowOf(w, cisloc), OrderListModel::gridColumns().size() - 1),
                               Qt::ForegroundRole);
    }

private Q_SLOTS:
    void initTestCase() {
        db = std::make_unique<TestDb>("orderlist");
        db->execFile(fixturePath("core/orders.sql"));
    }
    void init() { dialogs.clear(); }

    void conditionText_data() {
        QTest::addColumn<bool>("forDay");
        QTest::addColumn<bool>("forMonth");
        QTest::addColumn<QString>("text");
        QTest::newRow("year") << false << false << " where rok=2024";
        QTest::newRow("day") << true << false << " where rok=2024 and datum='2024-03-05'";
        QTest::newRow("month") << false << true << " where rok=2024 and MONTH(datum)=4";
        QTest::newRow("both") << true << true << " where rok=2024 and datum='2024-03-05' and MONTH(datum)=4";
    }
    void conditionText() {
        QFETCH(bool, forDay);
        QFETCH(bool, forMonth);
        QFETCH(QString, text);
        OrderList l(db->db(), "DU");
        l.year = 2024;
        l.forDay = forDay;
        l.day = QDate(2024, 3, 5);
        l.forMonth = forMonth;
        l.month = 4;
        QCOMPARE(l.filtrTXT(), text);
        // The text travels to the print program, which must read it back unchanged.
        const auto parsed = RowCondition::parse(text, l.columns());
        QVERIFY(parsed);
        QCOMPARE(parsed->text(), text);
    }

    void wholeUnits_data() {
        QTest::addColumn<QString>("decimal");
        QTest::addColumn<QString>("shown");
        QTest::newRow("half down to even") << "12344.50" << "12" + nbsp + "344";
        QTest::newRow("half up to even") << "12345.50" << "12" + nbsp + "346";
        QTest::newRow("above half") << "0.51" << "1";
        QTest::newRow("below half") << "1234567.49" << "1" + nbsp + "234" + nbsp + "567";
        QTest::newRow("negative half") << "-2.50" << "-2";
        QTest::newRow("negative") << "-1500.75" << "-1" + nbsp + "501";
        QTest::newRow("zero") << "0.00" << "0";
    }
    void wholeUnits() {
        QFETCH(QString, decimal);
        QFETCH(QString, shown);
        QCOMPARE(OrderList::formatWhole(decimal), shown);
    }

    void listSumsAndStops() {
        auto w = openWindow(2024);
        QCOMPARE(w->RxSpinEdit1->value(), 2024);
        QCOMPARE(w->DateEdit1->date(), QDate(2024, 6, 14));  // the day selector starts at today
        QCOMPARE(w->filtrTXT, QString(" where rok=2024"));
        QCOMPARE(w->model()->rowCount(), 5);
        QCOMPARE(w->Button1->text(), "12" + nbsp + "344 CZK");
        QCOMPARE(w->LabelProvize->text(), QString("Provize: 351"));
        // Newest first; this workstation's marks are released by the rebuild, others' stay.
        QCOMPARE(w->current("CISLOC").toString(), QString("202400005"));
        QCOMPARE(db->db().scalar("SELECT pcpracuje FROM obj WHERE cisloc='202400001'").toString(), QString());
        QCOMPARE(db->db().scalar("SELECT pcpracuje FROM obj WHERE cisloc='202400002'").toString(), QString("A2"));

        w->DBGrid1->setCurrentIndex(w->model()->index(rowOf(*w, "202400001"), 0));
        QCOMPARE(w->DBGrid2->model()->rowCount(), 2);
        QCOMPARE(w->DBGrid2->model()->index(0, 1).data().toString(), QString("Brno, Hlinky 12"));
        QCOMPARE(w->DBGrid3->model()->index(0, 1).data().toString(), QString("Plzeň, Černice"));
        QCOMPARE(w->DBGrid3->model()->headerData(2, Qt::Horizontal).toString(), QString("PC "));
        QCOMPARE(w->CheckBox2mesic->text(), QString("pro měsíc 3"));
        QCOMPARE(w->model()->index(rowOf(*w, "202400001"), 1).data().toString(), QString("05.03.2024"));
        QCOMPARE(w->model()->index(rowOf(*w, "202400001"), 15).data().toString(), "11" + nbsp + "000,50");

        w->CheckBox1->setChecked(true);
        w->DateEdit1->setDate(QDate(2024, 3, 5));
        QCOMPARE(w->filtrTXT, QString(" where rok=2024 and datum='2024-03-05'"));
        QCOMPARE(w->model()->rowCount(), 2);
        QCOMPARE(w->Button1->text(), "3" + nbsp + "500 CZK");
        QCOMPARE(w->LabelProvize->text(), QString("Provize: 300"));

        w->CheckBox1->click();  // off again
        w->DBGrid1->setCurrentIndex(w->model()->index(rowOf(*w, "202400003"), 0));
        QCOMPARE(w->CheckBox2mesic->text(), QString("pro měsíc 4"));
        w->CheckBox2mesic->click();
        QCOMPARE(w->filtrTXT, QString(" where rok=2024 and MONTH(datum)=4"));
        QCOMPARE(w->model()->rowCount(), 2);
        QCOMPARE(w->LabelProvize->text(), QString("Provize: 51"));
        QVERIFY(dialogs.calls().isEmpty());
    }

    void invoiceColoursAndRowRules() {
        auto w = openWindow(2024);
        const QColor red(Qt::red), green(0, 128, 0);
        QCOMPARE(colour(*w, "202400001").value<QBrush>().color(), red);
        QCOMPARE(colour(*w, "202400002").value<QBrush>().color(), green);
        QCOMPARE(colour(*w, "202400003").value<QBrush>().color(), red);  // paid, but nothing received
        QVERIFY(!colour(*w, "202400004").isValid());
        QCOMPARE(colour(*w, "202400005").value<QBrush>().color(), red);

        struct Case {
            const char* cisloc;
            bool invoiced;
        };
        for (const Case& c : {Case{"202400001", false}, Case{"202400002", true}, Case{"202400005", false}}) {
            w->DBGrid1->setCurrentIndex(w->model()->index(rowOf(*w, c.cisloc), 0));
            QCOMPARE(w->opravaNCPCpovolena, c.invoiced);
            QCOMPARE(w->ButtonFaV->font().strikeOut(), !c.invoiced);
        }
    }

    void refreshOnlyWhenChanged() {
        auto w = openWindow(2024);
        w->DBGrid1->setCurrentIndex(w->model()->index(rowOf(*w, "202400003"), 0));
        QSignalSpy resets(w->model(), &QAbstractItemModel::modelReset);
        w->Button2Click();
        QCOMPARE(resets.count(), 1);  // first refresh: nothing seen yet
        QCOMPARE(w->current("CISLOC").toString(), QString("202400003"));
        w->Button2Click();
        QCOMPARE(resets.count(), 1);  // unchanged on the server: nothing reloaded
        QCOMPARE(w->current("CISLOC").toString(), QString("202400003"));

        QTest::qWait(1100);  // the server keeps the change time in whole seconds
        db->db().exec("UPDATE obj SET P_OBJED='nová' WHERE cisloc='202400004'");
        w->Button2Click();
        QCOMPARE(resets.count(), 2);
        QCOMPARE(w->current("CISLOC").toString(), QString("202400003"));
    }

    void printsTheListThroughThePrintProgram() {
        auto w = openWindow(2024);
        runner.runs.clear();
        w->CheckBox1->setChecked(true);
        w->DateEdit1->setDate(QDate(2024, 3, 5));
        w->Button1Click();
        QCOMPARE(runner.runs.size(), 1);
        const auto& r = runner.runs.first();
        QVERIFY(r.program.endsWith("/fosk"));
        QCOMPARE(r.args, QStringList({"/SEST1", " where rok=2024 and datum='2024-03-05'", ", datum: 05.03.2024"}));
        QVERIFY(r.wait);
        QVERIFY(!r.hidden);
    }

    void twoReceivedInvoicesShowTheServerError() {
        TestDb broken("orderlist_broken");
        broken.execFile(fixturePath("core/orders.sql"));
        broken.db().exec("INSERT INTO pri_fakt (ROK, CISOBJ, CISLOC, CFAKT) VALUES (2024, 2, '202400002', 'D-2')");
        broken.writeIni(folder.filePath("dorva.ini"));
        TForm1 w(MainContext{dialogs, runner, clock, folder.path() + "/"}, broken.settings());
        w.RxSpinEdit1->setValue(2024);
        QCOMPARE(dialogs.callsOf(ScriptedDialogs::Kind::ShowError).size(), 1);
        QVERIFY(dialogs.last().text.contains("Subquery returns more than 1 row"));
    }

    void unreachableServerOpensAnEmptyList() {
        ConnectionSettings s = db->settings();
        s.port = "1";  // nothing listens there
        TForm1 w(MainContext{dialogs, runner, clock, folder.path() + "/"}, s);
        w.show();
        QVERIFY(!w.isConnected());
        QCOMPARE(dialogs.callsOf(ScriptedDialogs::Kind::ShowError).size(), 1);
        QVERIFY(dialogs.last().text.contains("Can't connect"));
        QCOMPARE(w.model()->rowCount(), 0);
    }

    void startWritesHistoryAndFauhr() {
        const int before = db->db().scalar("SELECT COUNT(*) FROM historiem").toInt();
        auto w = openWindow(2024);
        QCOMPARE(db->db().scalar("SELECT COUNT(*) FROM historiem").toInt(), before + 1);
        QSqlQuery q = db->db().exec("SELECT modul, pc, stredisko, datumcas, mverze, misto, mdatumcas FROM historiem "
                                    "ORDER BY id DESC LIMIT 1");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString("Spedice"));
        QCOMPARE(q.value(1).toString(), QString("DU"));
        QCOMPARE(q.value(2).toString(), QString());
        QCOMPARE(q.value(3).toString(), QString("2024-06-14 10:30:05"));
        QCOMPARE(q.value(4).toString(), QString(DORVA_VERSION));
        QVERIFY(QDateTime::fromString(q.value(6).toString(), "yyyy-MM-dd HH:mm:ss").isValid());
        // Every column is text, none NULL (even where the environment lacks a user name).
        QCOMPARE(db->db().scalar("SELECT COUNT(*) FROM historiem WHERE computeruser IS NULL OR "
                                 "computername IS NULL OR ipadr IS NULL OR mdatumcas IS NULL").toInt(), 0);
        QSqlQuery f = db->db().exec("SELECT cfakt FROM fauhr ORDER BY cfakt");
        QStringList paid;
        while (f.next())
            paid << f.value(0).toString();
        QCOMPARE(paid, QStringList({"240100001", "240100002"}));
    }

    void yearIsKeptAndLimited() {
        {
            auto w = openWindow(2024);
            w->RxSpinEdit1->setValue(2026);
            w->close();
        }
        QCOMPARE(IniFile(folder.filePath("dorva.ini")).readString("TForm1", "RxSpinEdit1_Value"), QString("2026"));
        auto w = openWindow(2035);
        QCOMPARE(w->RxSpinEdit1->value(), 2030);
    }

    void columnLayoutSurvivesRestart() {
        {
            auto w = openWindow(2024);
            QHeaderView* h = w->DBGrid1->horizontalHeader();
            h->moveSection(h->visualIndex(23), 0);  // invoice number first
            h->resizeSection(2, 123);
            h->setSectionHidden(4, true);
            w->UlozitSloupceClick();
        }
        QVERIFY(QFile::exists(folder.filePath("dorva.slo")));
        {
            auto w = openWindow(2024);
            QHeaderView* h = w->DBGrid1->horizontalHeader();
            QCOMPARE(h->logicalIndex(0), 23);
            QCOMPARE(h->logicalIndex(1), 0);
            QCOMPARE(h->sectionSize(2), 123);
            QVERIFY(h->isSectionHidden(4));
            QFile::copy(folder.filePath("dorva.slo"), folder.filePath("saldo.slo"));
            w->SmazatSloupceClick();  // deletes the saved layouts as the window closes
            QVERIFY(!w->isVisible());
        }
        QVERIFY(!QFile::exists(folder.filePath("dorva.slo")));
        QVERIFY(!QFile::exists(folder.filePath("saldo.slo")));
        auto w = openWindow(2024);
        QCOMPARE(w->DBGrid1->horizontalHeader()->logicalIndex(0), 0);
        QCOMPARE(w->DBGrid1->horizontalHeader()->sectionSize(2), 400);
    }

    void releaseAllClaims() {
        auto w = openWindow(2024);
        w->OdblokovaniClick();
        QCOMPARE(db->db().scalar("SELECT COUNT(*) FROM obj WHERE pcpracuje<>''").toInt(), 0);
    }
};

QTEST_MAIN(TstOrderList)
#include "tst_orderlist.moc"
