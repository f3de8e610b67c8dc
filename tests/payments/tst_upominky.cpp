// The window "Upomínky" offscreen over the real database and the real print program: the list,
// its sort and search, its grid filter, a reminder to the current payer, the batch with its summary, and the
// repo-rate table.
#include "DiscardQuestion.h"
#include "ReminderFixture.h"
#include "ScriptedDialogs.h"
#include "ScriptedPicker.h"
#include "common/Refusal.h"
#include "core/PickList.h"
#include "payments/ReminderListModel.h"
#include "payments/ui/TFreposazby.h"
#include "payments/ui/TFupominky.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>

namespace {

// Reads through the view's model, so the values come in the order the user sees, after sorting and
// filtering. An empty list gives an empty result.
QStringList column(const QTableView& grid, int c) {
    QStringList values;
    for (int r = 0; r < grid.model()->rowCount(); ++r)
        values << grid.model()->index(r, c).data().toString();
    return values;
}

} // namespace

// Each test builds a fixture and a window of its own, so row numbers and dialog counts start
// afresh in every slot. What the slots share is the folder for messages.
class TstUpominky : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        QVERIFY(messages_.isValid());
        // Set once for the whole process before the first window is built. The folder is a member,
        // so it outlives every test that writes into it.
        qputenv("FOSK_PREVIEW_TO", messages_.path().toUtf8());
    }

    void listSortSearchAndSend() {
        // The fixture, session and picker are declared before the window, so they are destroyed
        // after it.
        Fixture f;
        Session s = f.withFosk();
        ScriptedPicker picker;
        TFupominky w(s, picker, f.sender());
        w.show();
        QCOMPARE(column(*w.DBGrid1, ReminderListModel::Cfakt),
                 (QStringList{u"250100001"_s, u"250100002"_s, u"250100005"_s, u"250100006"_s}));
        // The thousands are parted by a no-break space (U+00A0), so the expected text has its
        // plain space replaced before comparing. Row 1 is still 250100002 here, because no sort
        // has been applied yet.
        QCOMPARE(column(*w.DBGrid1, ReminderListModel::Left)[1], u"2 000,00"_s.replace(u' ', QChar(0xA0)));
        QCOMPARE(w.ComboBox1->accessibleName(), u"úroveň"_s);
        // Sorted by the amount left, by value and not by text.
        w.DBGrid1->sortByColumn(ReminderListModel::Left, Qt::AscendingOrder);
        QCOMPARE(column(*w.DBGrid1, ReminderListModel::Cfakt),
                 (QStringList{u"250100005"_s, u"250100002"_s, u"250100006"_s, u"250100001"_s}));
        // The search ignores case: "beta" in small letters finds the invoice of the payer written
        // with a capital. Clearing the field brings the other rows back for the steps below.
        w.Edit1->setText(u"beta"_s);
        QCOMPARE(column(*w.DBGrid1, ReminderListModel::Cfakt), QStringList{u"250100005"_s});
        w.Edit1->clear();

        // The ascending sort by amount left still holds after the search is cleared, so row 3 is
        // the largest amount.
        w.DBGrid1->setCurrentIndex(w.DBGrid1->model()->index(3, 0)); // 250100001, Alfa
        w.Button2->click();
        QCOMPARE(f.t.dialogs.callsOf(ScriptedDialogs::Kind::ShowError).size(), 0);
        QCOMPARE(f.sent.size(), 1);
        QVERIFY2(w.Label1->text().startsWith(u"1. upomínka odeslána: Alfa Trans s.r.o."_s),
                 qPrintable(w.Label1->text()));
        // One message covers all overdue invoices of the payer: a single mail was sent, yet both
        // Alfa rows now show level 1, and the other two stay empty. The values are sorted so that
        // the check does not depend on row order.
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

    // The grid filter of every list: the menu with its items and the export ones, a condition on
    // the payer or an amount narrowing the list through the query, "smazat celý filtr" bringing
    // all back, the search over the issued invoices moving to the one picked.
    void gridFilter() {
        Fixture f;
        ScriptedPicker picker;
        TFupominky w(f.t.session, picker);
        w.show();
        const QStringList all{u"250100001"_s, u"250100002"_s, u"250100005"_s, u"250100006"_s};
        QCOMPARE(column(*w.DBGrid1, ReminderListModel::Cfakt), all);

        QStringList items;
        // The shortcut is joined to the text, so "Export do Excelu… Ctrl+E" fails if either the
        // item or its key changes. Only presence is checked, so further items may be added to the
        // menu.
        for (QAction* a : w.PopupMenu1->menu()->actions())
            items << (a->shortcut().isEmpty() ? a->text() : a->text() + u' ' + a->shortcut().toString());
        for (const QString& item :
             {u"Setřídit podle sloupce"_s, u"Vyhledat ve sloupci"_s, u"Filtr"_s, u"smazat celý filtr"_s,
              u"smazat poslední"_s, u"Export do Excelu… Ctrl+E"_s, u"Export do CSV…"_s})
            QVERIFY2(items.contains(item), qPrintable(item + u" in "_s + items.join(u", ")));

        // Looked up anew at each call, because every filter or sort moves the rows. An invoice not
        // listed gives -1 and so no valid cell, so ask only for one that is listed.
        const auto rowOf = [&](const QString& cfakt) {
            return int(column(*w.DBGrid1, ReminderListModel::Cfakt).indexOf(cfakt));
        };
        // The condition takes both its column and its value from the current cell, so the cell has
        // to be chosen before the condition is added.
        const auto filterOn = [&](const QString& cfakt, int col, RowCondition::Op op) {
            w.DBGrid1->setCurrentIndex(w.DBGrid1->model()->index(rowOf(cfakt), col));
            w.PopupMenu1->addCondition(op);
        };
        // The invoice whose cell supplies the value, the column, the comparison, and the invoices
        // that should remain in list order.
        struct Case {
            QString cfakt;
            int column;
            RowCondition::Op op;
            QStringList listed;
        };
        // The amounts compared as numbers (2 000 left is above 1 000, below 10 000).
        const QList<Case> cases{
            {u"250100001"_s,
             ReminderListModel::Payer,
             RowCondition::Op::Eq,
             {u"250100001"_s, u"250100002"_s}},
            {u"250100002"_s,
             ReminderListModel::Left,
             RowCondition::Op::Ge,
             {u"250100001"_s, u"250100002"_s, u"250100006"_s}},
            {u"250100002"_s,
             ReminderListModel::Total,
             RowCondition::Op::Le,
             {u"250100002"_s, u"250100005"_s}},
            {u"250100006"_s,
             ReminderListModel::Due,
             RowCondition::Op::Gt,
             {u"250100001"_s, u"250100002"_s, u"250100005"_s}},
        };
        // For example, Ge on the amount left of 250100002 means "at least 2 000": 250100005 drops
        // out and the other three stay, the row itself included. Gt on the due date is strict, so
        // 250100006 is missing from its own result.
        for (const Case& c : cases) {
            filterOn(c.cfakt, c.column, c.op);
            QCOMPARE(column(*w.DBGrid1, ReminderListModel::Cfakt), c.listed);
            // The data behind the grid has to shrink with it; rows merely hidden in the view would
            // fail here.
            QCOMPARE(w.reminders().invoices().size(), size_t(c.listed.size()));
            QVERIFY(!w.Label2->isHidden());
            // Conditions add up, so each case has to start from the full list.
            w.PopupMenu1->clearFilter();
            QCOMPARE(column(*w.DBGrid1, ReminderListModel::Cfakt), all);
        }
        // Two steps; "smazat poslední" takes back the second.
        filterOn(u"250100001"_s, ReminderListModel::Payer, RowCondition::Op::Eq);
        // The payer condition leaves 250100001 and 250100002, and "at most 2 000 left" then keeps
        // only the second. The row is looked up in the list already narrowed.
        filterOn(u"250100002"_s, ReminderListModel::Left, RowCondition::Op::Le);
        QCOMPARE(column(*w.DBGrid1, ReminderListModel::Cfakt), QStringList{u"250100002"_s});
        QVERIFY2(w.Label2->text().contains(u"Alfa Trans s.r.o."_s), qPrintable(w.Label2->text()));
        w.PopupMenu1->undoLast();
        QCOMPARE(column(*w.DBGrid1, ReminderListModel::Cfakt), (QStringList{u"250100001"_s, u"250100002"_s}));
        // "obsahuje" on the payer; on a computed column nothing is filtered.
        w.PopupMenu1->clearFilter();
        // The text comes from this prompt and not from the cell, so starting on an Alfa row still
        // finds the GmbH payer. The replacement also keeps a real input window from blocking the
        // test.
        w.PopupMenu1->setTextPrompt([](QWidget*, const QString&, const QString&) { return u"GmbH"_s; });
        filterOn(u"250100001"_s, ReminderListModel::Payer, RowCondition::Op::Like);
        QCOMPARE(column(*w.DBGrid1, ReminderListModel::Cfakt), QStringList{u"250100005"_s});
        w.PopupMenu1->clearFilter();
        QVERIFY(w.Label2->isHidden());
        w.DBGrid1->setCurrentIndex(w.DBGrid1->model()->index(0, ReminderListModel::Days));
        QVERIFY_THROWS_EXCEPTION(Refusal, w.PopupMenu1->addCondition(RowCondition::Op::Eq));
        QCOMPARE(column(*w.DBGrid1, ReminderListModel::Cfakt), all);

        // The column search lists the overdue issued invoices and moves to the one picked.
        const QString gamaId =
            f.t.db.db().scalar(u"SELECT id FROM fakt WHERE CFAKT = '250100006'"_s).toString();
        picker.answers << gamaId;
        w.DBGrid1->setCurrentIndex(w.DBGrid1->model()->index(0, ReminderListModel::Payer));
        w.PopupMenu1->search(ReminderListModel::Payer);
        QCOMPARE(picker.requests.size(), 1);
        QCOMPARE(picker.requests[0].mode, 12);
        // The request the window made is run through a real PickList, so its query is tested too
        // and not only the answer scripted above.
        PickList list(f.t.session.db, f.t.session.cisloPC);
        list.start(picker.requests[0]);
        list.fetch({});
        QCOMPARE(list.rows().size(), 4);
        QCOMPARE(w.DBGrid1->currentIndex().row(), rowOf(u"250100006"_s));
        // Sorted from the menu by value, descending.
        w.DBGrid1->setCurrentIndex(w.DBGrid1->model()->index(0, ReminderListModel::Left));
        w.PopupMenu1->sort(true);
        QCOMPARE(column(*w.DBGrid1, ReminderListModel::Cfakt),
                 (QStringList{u"250100001"_s, u"250100006"_s, u"250100002"_s, u"250100005"_s}));
        QCOMPARE(f.t.dialogs.callsOf(ScriptedDialogs::Kind::ShowError).size(), 0);
    }

    void batchWithSummary() {
        Fixture f;
        Session s = f.withFosk();
        ScriptedPicker picker;
        TFupominky w(s, picker, f.sender());
        w.show();
        // Index 1 is the second level, as the subject checked below shows.
        w.ComboBox1->setCurrentIndex(1);
        // Queued before the click, because the question is asked while click() is still running.
        // allAnswered() at the end proves that it was really asked.
        f.t.dialogs.answerYes();
        w.Button3->click();
        const auto infos = f.t.dialogs.callsOf(ScriptedDialogs::Kind::ShowInfo);
        QCOMPARE(infos.size(), 1);
        // The batch works by payer: four invoices belong to three payers, and the three counts add
        // up to three. A failure for one payer does not stop the rest, and its reason follows the
        // counts.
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
        // The database comes with rates already in it, so later checks count from this number. It
        // is also the row index of the rate added next.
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

    // Esc with a rate typed and not saved asks; an empty rate field closes at once.
    void repoRateEscape() {
        Fixture f;
        ReminderStore store(f.t.session);
        TFreposazby w(f.t.session, store);
        w.show();
        // The date is changed before the untouched check on purpose: a date alone does not count
        // as unsaved input, only a typed rate does.
        w.DateEdit1->setDate(QDate(2025, 10, 1));
        verifyEscapeClosesUntouched(w, w.Edit1, f.t.dialogs);
        // A failed check inside a helper returns only from that helper, so the test has to stop
        // itself.
        if (QTest::currentTestFailed())
            return;
        const size_t stored = store.repoRates().size();
        // The first Esc closed the window, so it is shown again for the second half.
        w.show();
        QTest::keyClicks(w.Edit1, u"3,5"_s);
        verifyDiscardAsked(w, w.Edit1, f.t.dialogs, [&] { return w.Edit1->text() == u"3,5"_s; });
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(store.repoRates().size(), stored);
    }

private:
    QTemporaryDir messages_;
};

QTEST_MAIN(TstUpominky)
#include "tst_upominky.moc"
