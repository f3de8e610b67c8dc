// One guard for every user action: what each kind of failure shows, and that a failed action
// leaves no busy cursor behind.
#include "ScriptedDialogs.h"
#include "common/Db.h"
#include "common/Refusal.h"
#include "common/ui/Guard.h"

#include <QApplication>
#include <QTest>

#include <functional>
#include <stdexcept>

using Action = std::function<void()>;
// Lets a std::function be used as a column type of the test data table.
Q_DECLARE_METATYPE(Action)

class TstGuard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void failureIsShown_data() {
        QTest::addColumn<Action>("action");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caption");
        // A database error gets its own caption, chosen by the exception type; the text is passed
        // on unchanged.
        QTest::newRow("database") << Action([] { throw DbError("Lock wait timeout exceeded"); })
                                  << "Lock wait timeout exceeded"
                                  << "Chyba databáze";
        QTest::newRow("refusal") << Action([] { throw Refusal("Dopravce není založen."); })
                                 << "Dopravce není založen."
                                 << "Chyba";
        // The second argument of the refusal replaces the general caption that the row above falls
        // back to.
        QTest::newRow("refusal with caption")
            << Action([] { throw Refusal("Soubor nelze zapsat: x.pdf", "Sestava"); })
            << "Soubor nelze zapsat: x.pdf"
            << "Sestava";
        // Other standard exceptions show their what() text under the general caption.
        QTest::newRow("anything else") << Action([] { throw std::runtime_error("bad_alloc"); }) << "bad_alloc"
                                       << "Chyba";
    }
    void failureIsShown() {
        QFETCH(Action, action);
        QFETCH(QString, text);
        QFETCH(QString, caption);
        ScriptedDialogs dialogs;
        bool after = false;
        QVERIFY(!guarded(dialogs, [&] {
            // Override cursors form a stack. Two are pushed so that restoring just one would leave
            // the wait cursor behind and fail the null check at the end.
            QApplication::setOverrideCursor(Qt::WaitCursor);
            QApplication::setOverrideCursor(Qt::BusyCursor);
            action();
            after = true;
        }));
        // The exception must end the action at once: the statement after the throwing call has not
        // run, although guarded() itself returned normally with false.
        QVERIFY(!after);
        QCOMPARE(dialogs.calls().size(), 1);
        QCOMPARE(dialogs.last().kind, ScriptedDialogs::Kind::ShowError);
        QCOMPARE(dialogs.last().text, text);
        QCOMPARE(dialogs.last().caption, caption);
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    void completedActionShowsNothing() {
        ScriptedDialogs dialogs;
        bool ran = false;
        // On success the result is true and no dialog is recorded, so callers can tell the two
        // outcomes apart without looking at the dialogs.
        QVERIFY(guarded(dialogs, [&] { ran = true; }));
        QVERIFY(ran);
        QVERIFY(dialogs.calls().isEmpty());
    }
};

QTEST_MAIN(TstGuard)
#include "tst_guard.moc"
