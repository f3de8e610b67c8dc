// The grid filter, sort and search: the text forms and history files of the filter steps, and
// the commands on the order list offscreen against a real MariaDB.
#include "TestSession.h"
#include "common/Cp1250.h"
#include "common/IniFile.h"
#include "core/GridFilter.h"
#include "core/OrderListModel.h"
#include "core/ui/GridFilterMenu.h"
#include "core/ui/TFhledat.h"
#include "core/ui/Unit1.h"
#include "core/ui/wire.h"

#include <QAction>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <tuple>

using namespace Qt::StringLiterals;
using Op = RowCondition::Op;

namespace {

// Two test classes share one executable. The first drives GridFilter on its own, with the column
// descriptions below and history files in a temporary folder, and checks each step in four forms:
// SQL text, title, bound values and file content. The second builds TForm1 on a TestSession
// database, triggers its menu actions by name and reads the result back from the grid, the label
// and the recorded dialogs and program runs. Tests of the first class share state through the
// files on disk, tests of the second through the current cell, so the order of calls inside a test
// matters.
const QStringList objColumns{u"id"_s, u"CISOBJ"_s, u"DATUM"_s, u"D_ADRESA"_s, u"P_ADRESA"_s, u"NC"_s};
// The blanks in the captions are part of the data and go into the titles unchanged. After the
// joiner ", " this caption gives three blanks, as in "číslo > 12,   dopravce", and "NC  " followed
// by " = " gives "NC   = 1 234,50".
const FilterColumn dopravce{u"D_ADRESA"_s, u"  dopravce"_s, FilterColumn::Kind::Text};
const FilterColumn platce{u"P_ADRESA"_s, u" plátce"_s, FilterColumn::Kind::Text};
const FilterColumn cislo{u"CISOBJ"_s, u"číslo"_s, FilterColumn::Kind::Integer};
const FilterColumn datum{u"DATUM"_s, u"datum"_s, FilterColumn::Kind::Date};
const FilterColumn nc{u"NC"_s, u"NC  "_s, FilterColumn::Kind::Decimal};

// A missing file gives an empty list, so a size check works without a file, but last() needs a
// history with at least one line.
QStringList lines(const QString& path) {
    QStringList l;
    if (QFile::exists(path))
        readCp1250Lines(path, &l);
    return l;
}

// Reads the raw bytes, so that code page and line ends are compared too. A file that is missing or
// cannot be opened gives the same empty array as an emptied one.
QByteArray bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TstGridFilter : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // A path without an extension: ".Fi_" holds the SQL text of the steps and ".Te_" their titles,
    // line for line.
    QString base() const { return dir.path() + u"/dorva"_s; }
    // Each call gives a filter with no steps in memory but on the same two files, which lets a
    // second call within a test stand for a restart of the program.
    GridFilter make() const {
        return GridFilter(base(), [] { return objColumns; });
    }

private Q_SLOTS:
    // QtTest runs this before each test function and each data row. Lines left by an earlier row
    // would otherwise be undone by the next one, and the checks for an absent history would fail.
    void init() {
        QFile::remove(base() + u".Fi_"_s);
        QFile::remove(base() + u".Te_"_s);
    }

    // The operator travels as int and is cast back in captions(). In a menu caption a
    // one-character operator gets a second blank after it, so that values line up: "=  Novák"
    // under "<> Novák". The filter titles have no such padding.
    void captions_data() {
        QTest::addColumn<int>("op");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("znak");
        QTest::newRow("=") << int(Op::Eq) << u"  dopravce =  Novák"_s << u" = "_s;
        QTest::newRow("<>") << int(Op::Ne) << u"  dopravce <> Novák"_s << u" <> "_s;
        QTest::newRow(">") << int(Op::Gt) << u"  dopravce >  Novák"_s << u" > "_s;
        QTest::newRow(">=") << int(Op::Ge) << u"  dopravce >= Novák"_s << u" >= "_s;
        QTest::newRow("<") << int(Op::Lt) << u"  dopravce <  Novák"_s << u" < "_s;
        QTest::newRow("<=") << int(Op::Le) << u"  dopravce <= Novák"_s << u" <= "_s;
        QTest::newRow("obsahuje") << int(Op::Like) << u"  dopravce obsahuje Novák"_s << u" LIKE "_s;
    }
    void captions() {
        QFETCH(int, op);
        QFETCH(QString, caption);
        QFETCH(QString, znak);
        QCOMPARE(GridFilter::itemCaption(u"  dopravce"_s, Op(op), u"Novák"_s), caption);
        QCOMPARE(GridFilter::operatorText(Op(op)), znak);
    }

    // "obsahuje": a pattern with the value's wildcards escaped, in the history like the others and
    // read back from it; only for text columns.
    void containsStep() {
        GridFilter f = make();
        QVERIFY(f.add(cislo, Op::Gt, 12, u"12"_s));
        // For "obsahuje" the searched text is the last argument; the value stays an invalid
        // QVariant.
        QVERIFY(f.add(dopravce, Op::Like, QVariant(), u"50% O'N_b\\"_s));
        const QString sql = u" and CISOBJ > 12 AND D_ADRESA LIKE '%50\\% O''N\\_b\\\\%'"_s;
        QCOMPARE(f.filtrSQL1(), sql);
        QCOMPARE(f.textFiltr(), u"číslo > 12,   dopravce obsahuje 50% O'N_b\\"_s);
        QCOMPARE(f.znakSQL1, u" LIKE "_s);
        QCOMPARE(lines(f.historyFile()).last(), sql);
        // The bound form of the same step escapes with "!", matching the ESCAPE clause below. The
        // % and _ become !% and !_, while the apostrophe and the backslash stay single because a
        // bound value needs no quoting.
        QCOMPARE(f.fragment().binds().last(), QVariant(u"%50!% O'N!_b\\%"_s));
        // A further step is added and undone so that the "obsahuje" step has to come back from its
        // history line; the checks after it then cover the parser as well as the writer.
        QVERIFY(f.add(platce, Op::Eq, u"B"_s, u"B"_s));
        QVERIFY(f.undoLast());
        QCOMPARE(f.filtrSQL1(), sql);
        QCOMPARE(f.fragment().termsSql(),
                 u" AND `CISOBJ` > ? AND LOWER(`D_ADRESA`) LIKE LOWER(?) ESCAPE '!'"_s);

        const QString before = f.filtrSQL1();
        // Refused in turn: a number column, a date column, an empty text, and a text with a line
        // break, which would split the one line a step takes in the history.
        QVERIFY(!f.add(cislo, Op::Like, 12, u"12"_s));
        QVERIFY(!f.add(datum, Op::Like, QDate(2024, 3, 5), u"05.03.2024"_s));
        QVERIFY(!f.add(dopravce, Op::Like, QVariant(), QString()));
        QVERIFY(!f.add(dopravce, Op::Like, QVariant(), u"a\nb"_s));
        QCOMPARE(f.filtrSQL1(), before);
    }

    // Two steps on text columns: " and " then " AND ", quoted values, titles joined by ", ",
    // one history line per step in Windows-1250.
    void twoTextSteps() {
        GridFilter f = make();
        // Before the first step the title is empty; "Žádný filtr" appears only after an undo that
        // leaves no filter.
        QCOMPARE(f.textFiltr(), QString());
        QVERIFY(f.add(dopravce, Op::Eq, u"Šťastný"_s, u"Šťastný"_s));
        QVERIFY(f.add(platce, Op::Ne, u"Plátce B"_s, u"Plátce B"_s));
        // The text begins with its own joiner because it is appended to a condition that already
        // starts with " where rok=...".
        QCOMPARE(f.filtrSQL1(), u" and D_ADRESA = 'Šťastný' AND P_ADRESA <> 'Plátce B'"_s);
        QCOMPARE(f.textFiltr(), u"  dopravce = Šťastný,  plátce <> Plátce B"_s);
        QCOMPARE(f.znakSQL1, u" <> "_s);
        QCOMPARE(f.label(), u"filtr:   dopravce = Šťastný,  plátce <> Plátce B"_s);
        QVERIFY(f.labelShown());
        // The statement form drops the leading joiner and puts WHERE in its place; termsSql()
        // keeps it for a statement that has a condition already.
        QCOMPARE(f.fragment().whereSql(), u" WHERE `D_ADRESA` = ? AND `P_ADRESA` <> ?"_s);
        // Each line holds the whole filter up to that step, not just the new term. An undo can
        // therefore drop the last line and read the one before it.
        QCOMPARE(
            bytes(f.historyFile()),
            toCp1250(
                u" and D_ADRESA = 'Šťastný'\r\n and D_ADRESA = 'Šťastný' AND P_ADRESA <> 'Plátce B'\r\n"_s));
        QCOMPARE(lines(f.textFile()),
                 QStringList({u"  dopravce = Šťastný"_s, u"  dopravce = Šťastný,  plátce <> Plátce B"_s}));
    }

    // "which" lists the steps to add, in order, by their case number in valueForms(): 0 is the
    // integer, 1 the date, 2 the text with an apostrophe, 3 the amount.
    void valueForms_data() {
        QTest::addColumn<QList<int>>("which");
        QTest::addColumn<QString>("filtr");
        QTest::addColumn<QString>("text");
        // Integer without quotes; a date as 'yyyy-mm-dd', shown as the grid shows it first and
        // without quotes later.
        QTest::newRow("integer, date") << QList<int>{0, 1} << u" and CISOBJ > 12 AND DATUM >= '2024-03-05'"_s
                                       << u"číslo > 12, datum >= 2024-03-05"_s;
        QTest::newRow("date first") << QList<int>{1} << u" and DATUM >= '2024-03-05'"_s
                                    << u"datum >= 05.03.2024"_s;
        QTest::newRow("quote") << QList<int>{2} << u" and D_ADRESA = 'O''Neil a syn'"_s
                               << u"  dopravce = O'Neil a syn"_s;
        // An amount compares as a number: a point, no thousands blanks.
        QTest::newRow("amount") << QList<int>{3} << u" and NC = '1234.5'"_s << u"NC   = 1 234,50"_s;
    }
    void valueForms() {
        QFETCH(QList<int>, which);
        QFETCH(QString, filtr);
        QFETCH(QString, text);
        GridFilter f = make();
        for (int w : which) {
            switch (w) {
            case 0:
                QVERIFY(f.add(cislo, Op::Gt, 12, u"12"_s));
                break;
            case 1:
                QVERIFY(f.add(datum, Op::Ge, QDate(2024, 3, 5), u"05.03.2024"_s));
                break;
            case 2:
                QVERIFY(f.add(dopravce, Op::Eq, u"O'Neil a syn"_s, u"O'Neil a syn"_s));
                break;
            case 3:
                QVERIFY(f.add(nc, Op::Eq, 1234.5, u"1 234,50"_s));
                break;
            }
        }
        QCOMPARE(f.filtrSQL1(), filtr);
        QCOMPARE(f.textFiltr(), text);
        // What was written reads back as the same filter.
        const Result<RowCondition> back = RowCondition::parseTerms(lines(f.historyFile()).last(), objColumns);
        QVERIFY2(back.ok(), qPrintable(back.error()));
        // Comparing the bound values shows that the parser restores types as well as text:
        // '2024-03-05' has to become a value equal to the QDate that was added.
        QCOMPARE(back.value().binds(), f.fragment().binds());
    }

    void refusedSteps() {
        GridFilter f = make();
        // Three reasons to refuse: a column description without a field, an invalid date, and a
        // value with a line break.
        QVERIFY(!f.add({}, Op::Eq, 1, u"1"_s));
        QVERIFY(!f.add(datum, Op::Eq, QDate(), QString()));
        QVERIFY(!f.add(dopravce, Op::Eq, u"a\r\nb"_s, u"a\r\nb"_s));
        QCOMPARE(f.filtrSQL1(), QString());
        // A refused step does not even create the file. This holds only because init() removed any
        // earlier one.
        QVERIFY(!QFile::exists(f.historyFile()));
    }

    // A value the history files' code page cannot hold: refused naming the character, the filter
    // and both files as they were (an "obsahuje" text is typed, so it can hold anything).
    void valueOutsideCodePageRefused() {
        GridFilter f = make();
        QVERIFY(f.add(cislo, Op::Gt, 12, u"12"_s));
        // Taken after one accepted step, so the loop can show that a refusal leaves existing lines
        // untouched, not merely that nothing is created.
        const QByteArray history = bytes(f.historyFile()), text = bytes(f.textFile());
        for (const auto& [op, value, named] : {std::tuple{Op::Like, u"Søren"_s, u"znak „ø“ (U+00F8)"_s},
                                               {Op::Eq, u"报告"_s, u"znak „报“ (U+62A5)"_s}}) {
            // The same text serves as value and as shown text, so one loop covers both the typed
            // pattern and the compared value. In "报告" neither character fits the code page, and
            // the message has to name the first.
            const Result<void> r = f.add(dopravce, op, value, value);
            QVERIFY(!r);
            QVERIFY2(r.error().contains(named), qPrintable(r.error()));
            QCOMPARE(f.filtrSQL1(), u" and CISOBJ > 12"_s);
            QCOMPARE(f.textFiltr(), u"číslo > 12"_s);
            QCOMPARE(bytes(f.historyFile()), history);
            QCOMPARE(bytes(f.textFile()), text);
        }
        // Accented letters and the euro sign exist in Windows-1250, so this step passes. Its title
        // follows directly on "číslo > 12", which shows the refused steps left nothing behind.
        QVERIFY(f.add(dopravce, Op::Like, QVariant(), u"Čížek €"_s));
        QCOMPARE(lines(f.textFile()).last(), u"číslo > 12,   dopravce obsahuje Čížek €"_s);
    }

    void undoLast() {
        GridFilter f = make();
        QVERIFY(f.add(dopravce, Op::Eq, u"A"_s, u"A"_s));
        QVERIFY(f.add(cislo, Op::Lt, 5, u"5"_s));
        // The result tells whether a filter remains: true here with one step left, false below
        // when the last one goes.
        QVERIFY(f.undoLast());
        QCOMPARE(f.filtrSQL1(), u" and D_ADRESA = 'A'"_s);
        QCOMPARE(f.textFiltr(), u"  dopravce = A"_s);
        QVERIFY(f.labelShown());
        QCOMPARE(lines(f.historyFile()).size(), 1);
        // After a single step the filter is gone and so is the label (top bar back to 41).
        QVERIFY(!f.undoLast());
        QCOMPARE(f.filtrSQL1(), QString());
        QCOMPARE(f.textFiltr(), u"Žádný filtr"_s);
        QVERIFY(!f.labelShown());
        // The files are emptied together with the filter, so a later undo finds no old line to
        // bring back.
        QCOMPARE(bytes(f.historyFile()), QByteArray());
        QCOMPARE(bytes(f.textFile()), QByteArray());
    }

    void undoWithoutHistory() {
        GridFilter f = make();
        QString message;
        // Having nothing to undo is no error: the result is false but the message stays empty,
        // unlike with a damaged history.
        QVERIFY(!f.undoLast(&message));
        QCOMPARE(f.textFiltr(), u"Žádný filtr"_s);
        QVERIFY(!f.labelShown());
        QCOMPARE(message, QString());
    }

    // The history outlives the run: the first undo of a new session brings back the filter
    // before the last one of the previous session.
    void earlierSession() {
        {
            GridFilter f = make();
            QVERIFY(f.add(dopravce, Op::Eq, u"Žluťoučký"_s, u"Žluťoučký"_s));
            QVERIFY(f.add(cislo, Op::Ge, 3, u"3"_s));
        }
        GridFilter f = make();
        // This filter has no step in memory. The undo drops the line with both terms and parses
        // the remaining one, so the value checked below comes from the file alone.
        QVERIFY(f.undoLast());
        QCOMPARE(f.filtrSQL1(), u" and D_ADRESA = 'Žluťoučký'"_s);
        QCOMPARE(f.textFiltr(), u"  dopravce = Žluťoučký"_s);
        QCOMPARE(f.fragment().binds(), QVariantList({u"Žluťoučký"_s}));
    }

    // A line that does not parse never reaches SQL: the filter is cleared with a message.
    void damagedHistory_data() {
        // Each row breaks one rule of the parser: text after the closing quote, a column not in
        // objColumns, a quote that is never closed, and a first term without its leading " and ".
        QTest::addColumn<QString>("line");
        QTest::newRow("injection") << u" and D_ADRESA = 'x'; DROP TABLE obj; --"_s;
        QTest::newRow("unknown column") << u" and HESLO = 'x'"_s;
        QTest::newRow("unterminated") << u" and D_ADRESA = 'x"_s;
        QTest::newRow("no join") << u"D_ADRESA = 'x'"_s;
    }
    void damagedHistory() {
        QFETCH(QString, line);
        // The damaged line is the middle one because an undo drops the last line and reads the one
        // before it. The first line is valid, yet it is not used as a fallback: the whole history
        // is cleared.
        writeCp1250Lines(base() + u".Fi_"_s, {u" and CISOBJ = 1"_s, line, u" and CISOBJ = 2"_s});
        writeCp1250Lines(base() + u".Te_"_s, {u"a"_s, u"b"_s, u"c"_s});
        GridFilter f = make();
        QString message;
        QVERIFY(!f.undoLast(&message));
        QCOMPARE(message, u"Uložený filtr nelze použít, filtr byl zrušen."_s);
        QVERIFY(f.fragment().isEmpty());
        QCOMPARE(f.textFiltr(), u"Žádný filtr"_s);
        QCOMPARE(bytes(f.historyFile()), QByteArray());
    }
};

// The commands on the order list window.
class TstGridFilterWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<TestSession> t;
    // Built on the session inside t, so it has to be destroyed before t; cleanup() keeps that
    // order.
    std::unique_ptr<TForm1> form;

    // Finds a child by object name and gives null when there is none. Most callers use the result
    // directly, so a renamed control stops the test at that point.
    template <typename T> T* control(const char* name) { return form->findChild<T*>(QLatin1String(name)); }
    QTableView* grid() { return control<QTableView>("DBGrid1"); }
    // Gives the model's column for a database field, independent of where the header shows it, or
    // -1 for a field the list does not have.
    int column(const QString& field) {
        const auto& c = OrderListModel::gridColumns();
        for (int i = 0; i < c.size(); ++i)
            if (c[i].field == field)
                return i;
        return -1;
    }
    QString cell(int row, const QString& field) {
        return grid()->model()->index(row, column(field)).data().toString();
    }
    // Collects the order numbers from top to bottom, so one comparison checks both which orders
    // are listed and how they are sorted.
    QStringList listed() {
        QStringList out;
        for (int r = 0; r < grid()->model()->rowCount(); ++r)
            out << cell(r, u"CISOBJ"_s);
        return out;
    }
    // The filter, sort and search commands take their column, and the filter also its value, from
    // the current cell; a test sets it here before triggering them.
    void selectCell(int row, const QString& field) {
        grid()->setCurrentIndex(grid()->model()->index(row, column(field)));
    }
    // A failing QVERIFY returns from this helper only. The test is marked as failed, but its
    // caller carries on with the next line.
    void trigger(const char* name) {
        QAction* a = form->findChild<QAction*>(QLatin1String(name));
        QVERIFY(a);
        a->trigger();
    }

private Q_SLOTS:
    void init() {
        t = std::make_unique<TestSession>(u"gridfilter"_s);
        t->db.execFile(fixturePath(u"core/orders.sql"_s));
        // Gives order 4 a carrier with an apostrophe, so quoting is tested through the grid and
        // the database as well.
        t->db.db().exec(u"UPDATE obj SET D_ADRESA = 'O''Neil' WHERE CISLOC = '202400004'"_s);
        t->writeIni();
        // The year has to be in the ini file before the form is constructed, because the form
        // reads it as it starts; the five orders expected below are those of 2024.
        IniFile ini(t->file(u"dorva.ini"_s));
        ini.writeString(u"TForm1"_s, u"RxSpinEdit1_Value"_s, u"2024"_s);
        ini.save();
        form = std::make_unique<TForm1>(t->session);
        wireCore(*form, t->session, form->orderGrid());
        form->show();
        QCOMPARE(grid()->model()->rowCount(), 5);
    }
    void cleanup() {
        form.reset();
        t.reset();
    }

    void filterSteps() {
        auto* menu = form->findChild<GridFilterMenu*>();
        QVERIFY(menu);
        QWidget* bar = control<QWidget>("Panel1");
        QLabel* label = control<QLabel>("Label2");
        // 41 is the height of the top bar without the filter label and 66 with it, so the height
        // shows whether the bar makes room for the label.
        QCOMPARE(bar->height(), 41);

        const int row = listed().indexOf(u"4"_s);
        selectCell(row, u"D_ADRESA"_s);
        QMenu* filtr = form->findChild<QMenu*>(u"Filtr"_s);
        QVERIFY(filtr);
        // The item captions are refreshed from the current cell when the menu is about to show.
        // Sending the signal by hand does this without opening a popup.
        Q_EMIT filtr->aboutToShow();
        QCOMPARE(menu->filterItems[0]->text(), u"  dopravce =  O'Neil"_s);
        trigger("Filtr1");
        QCOMPARE(listed(), QStringList({u"4"_s}));
        QCOMPARE(label->text(), u"filtr:   dopravce = O'Neil"_s);
        QVERIFY(!label->isHidden());
        QCOMPARE(bar->height(), 66);

        // A second step on an integer column, then back one step and clearing.
        trigger("SmazatFiltr");
        QCOMPARE(listed().size(), 5);
        QCOMPARE(bar->height(), 41);
        QVERIFY(label->isHidden());
        // The current cell supplies the value: on order 3, ">=" keeps 5, 4 and 3. Row 0 is then
        // order 5, so "<" leaves 4 and 3.
        selectCell(listed().indexOf(u"3"_s), u"CISOBJ"_s);
        trigger("Filtr4"); // >=
        QCOMPARE(listed(), QStringList({u"5"_s, u"4"_s, u"3"_s}));
        selectCell(0, u"CISOBJ"_s);
        trigger("Filtr5"); // < 5
        QCOMPARE(listed(), QStringList({u"4"_s, u"3"_s}));
        QCOMPARE(menu->filter().filtrSQL1(), u" and CISOBJ >= 3 AND CISOBJ < 5"_s);
        trigger("SmazatPosledni");
        QCOMPARE(listed(), QStringList({u"5"_s, u"4"_s, u"3"_s}));
        QCOMPARE(bar->height(), 66);
        trigger("ZobrazitFiltr");
        QCOMPARE(t->dialogs.last().text, u"číslo >= 3"_s);
        // The print program gets the condition with the filter and its text as the title.
        t->processes.clear();
        control<QPushButton>("Button1")->click();
        // The list's own condition comes first and the filter text is appended unchanged, which is
        // why the filter starts with " and ".
        QCOMPARE(t->processes.runs.value(0).arguments.value(1), u" where rok=2024 and CISOBJ >= 3"_s);
        QCOMPARE(t->processes.runs.value(0).arguments.value(2), u"číslo >= 3"_s);
        trigger("SmazatPosledni");
        QCOMPARE(listed().size(), 5);
        QCOMPARE(bar->height(), 41);
    }

    // "obsahuje" asks for the text (the cell's text offered) and finds it anywhere, its % and _
    // as characters; cancelling the box changes nothing.
    void containsOnTheList() {
        // The two texts differ just where a wildcard would blur them. Unescaped, "50%" would also
        // find "500" and "s_r" would also find "sxr"; with both escaped, only order 2 may match.
        t->db.db().exec(u"UPDATE obj SET D_ADRESA = 'Sleva 50% s_r_o' WHERE CISLOC = '202400002'"_s);
        t->db.db().exec(u"UPDATE obj SET D_ADRESA = 'Sleva 500 sxrxo' WHERE CISLOC = '202400003'"_s);
        trigger("SmazatFiltr");
        auto* menu = form->findChild<GridFilterMenu*>();
        QStringList offered;
        // An empty optional stands for a cancelled box. The prompt below captures it by reference,
        // so assigning a text here changes what the next "Filtr7" receives.
        std::optional<QString> answer;
        menu->setTextPrompt([&](QWidget*, const QString& label, const QString& initial) {
            offered << label << initial;
            return answer;
        });
        selectCell(listed().indexOf(u"3"_s), u"D_ADRESA"_s);
        Q_EMIT form->findChild<QMenu*>(u"Filtr"_s)->aboutToShow();
        // Index 6 belongs to the action "Filtr7": the items count from zero, the action names from
        // one.
        QCOMPARE(menu->filterItems[6]->text(), u"  dopravce obsahuje Sleva 500 sxrxo…"_s);
        QVERIFY(menu->filterItems[6]->isEnabled());
        trigger("Filtr7");
        QCOMPARE(offered, (QStringList{u"dopravce obsahuje:"_s, u"Sleva 500 sxrxo"_s}));
        QCOMPARE(listed().size(), 5);
        answer = u"50%"_s;
        trigger("Filtr7");
        QCOMPARE(listed(), QStringList({u"2"_s}));
        // Steps add up, so the first text has to go before the second is tried; otherwise the
        // search would run on the one order already left.
        trigger("SmazatFiltr");
        answer = u"s_r"_s;
        trigger("Filtr7");
        QCOMPARE(listed(), QStringList({u"2"_s}));
        QCOMPARE(control<QLabel>("Label2")->text(), u"filtr:   dopravce obsahuje s_r"_s);
        QVERIFY(t->dialogs.calls().isEmpty());
        // Not offered on a number column.
        selectCell(0, u"CISOBJ"_s);
        Q_EMIT form->findChild<QMenu*>(u"Filtr"_s)->aboutToShow();
        QVERIFY(!menu->filterItems[6]->isEnabled());
    }

    void damagedHistoryOnTheList() {
        // The window is already open when the files are written, so the undo has to read them at
        // that moment. It drops "x" and refuses the line before it because of the text after the
        // number.
        writeCp1250Lines(t->file(u"dorva.Fi_"_s),
                         {u" and CISOBJ = 1"_s, u" and CISOBJ = 1 or 1=1"_s, u"x"_s});
        writeCp1250Lines(t->file(u"dorva.Te_"_s), {u"a"_s, u"b"_s, u"c"_s});
        trigger("SmazatPosledni");
        QCOMPARE(t->dialogs.last().kind, ScriptedDialogs::Kind::ShowError);
        QCOMPARE(t->dialogs.last().text, u"Uložený filtr nelze použít, filtr byl zrušen."_s);
        QCOMPARE(listed().size(), 5);
    }

    void sortBothWays() {
        selectCell(0, u"D_ADRESA"_s);
        trigger("Setridit");
        QCOMPARE(cell(0, u"D_ADRESA"_s), u"Dopravce B"_s);
        trigger("SetriditSestupne");
        QCOMPARE(cell(0, u"D_ADRESA"_s), u"O'Neil"_s);
        selectCell(0, u"CISOBJ"_s);
        trigger("Setridit");
        // The list opens with the highest order number first, so this sequence can only come from
        // the sort.
        QCOMPARE(listed(), QStringList({u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s}));
    }

    // The search lists the selected column under the list's condition and moves the cursor to
    // the order taken; the detail grids follow once the quiet state ends.
    void searchMovesTheCursor() {
        selectCell(0, u"D_ADRESA"_s);
        QString caption;
        int rowsOffered = -1;
        // Queued before the command because trigger() does not return until the search dialog
        // closes. The timer fires in the dialog's own event loop, fills it in and closes it.
        QTimer::singleShot(0, form.get(), [&] {
            auto* dialog = form->findChild<TFhledat*>();
            caption = dialog->windowTitle();
            dialog->Edit1->setText(u"šťast"_s);
            // Runs the search at once instead of waiting for the dialog's typing delay.
            dialog->Timer1Timer();
            rowsOffered = dialog->DBGrid1->model()->rowCount();
            dialog->Button1->click();
        });
        trigger("Vyhledat");
        QCOMPARE(caption, u"    vyhledat v   dopravce"_s);
        QCOMPARE(rowsOffered, 1);
        QCOMPARE(cell(grid()->currentIndex().row(), u"CISOBJ"_s), u"1"_s);
        auto* stops = control<QTableView>("DBGrid2");
        // Two loading stops belong to order 1, so the detail grid has followed the cursor by the
        // time the command returns.
        QCOMPARE(stops->model()->rowCount(), 2);

        // A click on a column title searches that column; the caption names the selected one.
        QStringList offered;
        QTimer::singleShot(0, form.get(), [&] {
            auto* dialog = form->findChild<TFhledat*>();
            caption = dialog->windowTitle();
            for (int r = 0; r < dialog->DBGrid1->model()->rowCount(); ++r)
                offered << dialog->DBGrid1->model()->index(r, 0).data().toString();
            // The row is looked up among the offered values, so the choice of order 3 does not
            // depend on how the dialog sorts.
            dialog->DBGrid1->setCurrentIndex(dialog->DBGrid1->model()->index(offered.indexOf(u"3"_s), 0));
            dialog->Button1->click();
        });
        Q_EMIT grid()->horizontalHeader()->sectionClicked(column(u"CISOBJ"_s));
        QCOMPARE(caption, u"    vyhledat v   dopravce"_s);
        QCOMPARE(offered, QStringList({u"5"_s, u"4"_s, u"3"_s, u"2"_s,
                                       u"1"_s})); // the year's orders, by CISLOC descending
        QCOMPARE(cell(grid()->currentIndex().row(), u"CISOBJ"_s), u"3"_s);
    }
};

// Written out because QTEST_MAIN runs a single class. The application object has to exist before
// any widget, and each test object lives in its own block, so the first one's temporary folder is
// gone before the second starts. The results are joined with |= so that a failure in the first
// class is not lost when the second passes.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int status = 0;
    {
        TstGridFilter logic;
        status |= QTest::qExec(&logic, argc, argv);
    }
    {
        TstGridFilterWindow window;
        status |= QTest::qExec(&window, argc, argv);
    }
    return status;
}
#include "tst_gridfilter.moc"
