// The window "Upomínky" offscreen over the real database and the real print program: the list,
// its sort and search, a reminder to the current payer, the batch with its summary, and the
// repo-rate table.
#include "ReminderFixture.h"
#include "ScriptedDialogs.h"
#include "payments/ReminderListModel.h"
#include "payments/ui/TFreposazby.h"
#include "payments/ui/TFupominky.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>

namespace {

QStringList column(const QTableView& grid, int c) {
    QStringList values;
    for (int r = 0; r < grid.model()->rowCount(); ++r)
        values << grid.model()->index(r, c).data().toString();
    return values;
}

} // namespace

class TstUpominky : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        QVERIFY(messages_.isValid());
        qputenv("FOSK_PREVIEW_TO", messages_.path().toUtf8());
    }

    void listSortSearchAndSend() {
        Fixture f;
        Session s = f.withFosk();
        TFupominky w(s, f.sender());
        w.show();
        QCOMPARE(column(*w.DBGrid1, ReminderListModel::Cfakt),
                 (QStringList{u"250100001"_s, u"250100002"_s, u"250100005"_s, u"250100006"_s}));
        QCOMPARE(column(*w.DBGrid1, ReminderListModel::Left)[1], u"2 000,00"_s.replace(u' ', QChar(0xA0)));
        QCOMPARE(w.ComboBox1->accessibleName(), u"úroveň"_s);
        // Exported as every grid: both items, Ctrl+E.
        QStringList items;
        for (QAction* a : w.DBGrid1->actions())
            items << a->text() + u' ' + a->shortcut().toString();
        QVERIFY2(items.contains(u"Export do Excelu… Ctrl+E"_s) && items.contains(u"Export do CSV… "_s),
                 qPrintable(items.join(u", ")));
        // Sorted by the amount left, by value and not by text.
        w.DBGrid1->sortByColumn(ReminderListModel::Left, Qt::AscendingOrder);
        QCOMPARE(column(*w.DBGrid1, ReminderListModel::Cfakt),
                 (QStringList{u"250100005"_s, u"250100002"_s, u"250100006"_s, u"250100001"_s}));
        w.Edit1->setText(u"beta"_s);
        QCOMPARE(column(*w.DBGrid1, ReminderListModel::Cfakt), QStringList{u"250100005"_s});
        w.Edit1->clear();

        w.DBGrid1->setCurrentIndex(w.DBGrid1->model()->index(3, 0)); // 250100001, Alfa
        w.Button2->click();
        QCOMPARE(f.t.dialogs.callsOf(ScriptedDialogs::Kind::ShowError).size(), 0);
        QCOMPARE(f.sent.size(), 1);
        QVERIFY2(w.Label1->text().startsWith(u"1. upomínka odeslána: Alfa Trans s.r.o."_s),
                 qPrintable(w.Label1->text()));
        QStringList levels = column(*w.DBGrid1, ReminderListModel::LastLevel);
        levels.sort();
        QCOMPARE(levels, (QStringList{QString(), QString(), u"1"_s, u"1"_s}));
        // The same level again today: refused in words, nothing sent.
        w.Button2->click();
        const auto errors = f.t.dialogs.callsOf(ScriptedDialogs::Kind::ShowError);
        QCOMPARE(errors.size(), 1);
        QVERIFY(errors[0].text.contains(u"nemá fakturu, které by tato upomínka ještě nebyla poslána"_s));
        QCOMPARE(f.sent.size(), 1);
    }

    void batchWithSummary() {
        Fixture f;
        Session s = f.withFosk();
        TFupominky w(s, f.sender());
        w.show();
        w.ComboBox1->setCurrentIndex(1);
        f.t.dialogs.answerYes();
        w.Button3->click();
        const auto infos = f.t.dialogs.callsOf(ScriptedDialogs::Kind::ShowInfo);
        QCOMPARE(infos.size(), 1);
        QVERIFY2(
            infos[0].text.startsWith(u"odesláno 1, bez e-mailu 1, chyba 1\r\rGama a.s.: Faktura 250100006"_s),
            qPrintable(infos[0].text));
        QCOMPARE(f.sent.size(), 1);
        QVERIFY(f.sent[0].subject.startsWith(u"2. upomínka"_s));
        QVERIFY(f.t.dialogs.allAnswered());
    }

    void repoRates() {
        Fixture f;
        ReminderStore store(f.t.session);
        TFreposazby w(f.t.session, store);
        const int seeded = w.StringGrid1->rowCount();
        QVERIFY(seeded >= 11);
        w.DateEdit1->setDate(QDate(2025, 9, 25));
        w.Edit1->setText(u"3,25"_s);
        w.Button1->click();
        QCOMPARE(w.StringGrid1->rowCount(), seeded + 1);
        QCOMPARE(w.StringGrid1->item(seeded, 1)->text(), u"3,25"_s);
        // A rate that is no number: said, nothing stored.
        w.Edit1->setText(u"tři"_s);
        w.Button1->click();
        QCOMPARE(f.t.dialogs.callsOf(ScriptedDialogs::Kind::ShowError).size(), 1);
        QCOMPARE(int(store.repoRates().size()), seeded + 1);
        w.StringGrid1->setCurrentCell(seeded, 0);
        f.t.dialogs.answerYes();
        w.Button2->click();
        QCOMPARE(int(store.repoRates().size()), seeded);
    }

private:
    QTemporaryDir messages_;
};

QTEST_MAIN(TstUpominky)
#include "tst_upominky.moc"
