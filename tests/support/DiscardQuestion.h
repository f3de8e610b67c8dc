#pragma once
#include "ScriptedDialogs.h"

#include <QDialog>
#include <QTest>

#include <functional>

// Esc and the close box on a shown window, by the house rule: nothing typed, Esc closes it at once;
// with typing not yet written both ask "Zahodit rozepsané změny?" under the window's title, No
// keeps the window open with the typing (kept() still true), Yes closes it. A failure is reported
// by the QTest macros; the caller checks QTest::currentTestFailed() before going on.

inline void verifyEscapeClosesUntouched(QDialog& w, QWidget* focus, ScriptedDialogs& dialogs) {
    const qsizetype before = dialogs.calls().size();
    QVERIFY(w.isVisible());
    QTest::keyClick(focus, Qt::Key_Escape);
    QVERIFY2(!w.isVisible(), "Esc left an untouched window open");
    QCOMPARE(dialogs.calls().size(), before);
}

inline void verifyDiscardAsked(QDialog& w, QWidget* focus, ScriptedDialogs& dialogs,
                               const std::function<bool()>& kept) {
    using namespace Qt::StringLiterals;
    QVERIFY(w.isVisible());
    const qsizetype before = dialogs.calls().size();
    dialogs.answerNo();
    QTest::keyClick(focus, Qt::Key_Escape);
    QCOMPARE(dialogs.calls().size(), before + 1);
    QCOMPARE(dialogs.last().kind, ScriptedDialogs::Kind::AskYesNo);
    QCOMPARE(dialogs.last().text, u"Zahodit rozepsané změny?"_s);
    QCOMPARE(dialogs.last().caption, w.windowTitle());
    QVERIFY2(w.isVisible(), "No closed the window");
    QVERIFY2(kept(), "No kept the window but not the typing");
    dialogs.answerNo();
    QVERIFY(!w.close());
    QCOMPARE(dialogs.calls().size(), before + 2);
    QVERIFY(w.isVisible());
    QVERIFY(kept());
    dialogs.answerYes();
    QTest::keyClick(focus, Qt::Key_Escape);
    QVERIFY2(!w.isVisible(), "Yes left the window open");
    QVERIFY(dialogs.allAnswered());
}
