/*
 * Tests the dialog layer twice: with real modal message boxes, and with the scripted dialogs that
 * answer from a queue or a handler. A real box blocks the test inside the call that opens it, so
 * whenBoxShows must be armed first; its timer fires in the box's own event loop, copies what is
 * shown into a SeenBox and closes the box. Only then does the call return its result code, which
 * the test compares along with the copy. The scripted tests likewise queue their answers before
 * asking, then inspect the recorded calls.
 */
#include "common/ui/MessageBoxDialogs.h"
#include "support/ScriptedDialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// A copy taken while the box is still open, because the box itself may be gone once the tested
// call returns. It must outlive the polling timer, which writes to it by reference.
struct SeenBox {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    Qt::TextFormat format = Qt::AutoText;
};

// Waits for the modal message box, records what it shows and lets act() close it.
void whenBoxShows(SeenBox& seen, std::function<void(QMessageBox*)> act) {
    // The timer has no parent and deletes itself once it has found a box, so each call must be
    // followed by one modal box.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, &seen, act] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Both a missing modal widget and one of another type give null here; the next tick, 10 ms
        // later, tries again.
        if (!box || !box->isVisible())
            return;
        // Stopped before act() runs, so that no later tick can append the buttons a second time.
        // The deletion is deferred because this lambda belongs to the timer's connection and is
        // still running.
        poll->stop();
        poll->deleteLater();
        seen.caption = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.format = box->textFormat();
        for (QAbstractButton* b : box->buttons())
            seen.buttons.append(b->text());
        act(box);
    });
    poll->start(10);
}

void clickButton(QMessageBox* box, const QString& text) {
    for (QAbstractButton* b : box->buttons())
        if (b->text() == text) {
            b->click();
            return;
        }
    // The box has to close even when the text is not found, since the caller is blocked until it
    // does; a wrong caption then shows as a failed comparison and not as a hang.
    box->reject();
}

} // namespace

class TstDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void buttonsInCreationOrder_data();
    void buttonsInCreationOrder();
    void messageBoxRenamesButtonsAndMapsResults();
    void messageBoxYesNoAndEscape();
    void messageBoxErrorShowsPlainText();
    void scriptedDialogsAnswerAndRecord();
};

void TstDialogs::buttonsInCreationOrder_data() {
    QTest::addColumn<uint>("buttons");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QList<int>>("results");
    // The flags carry no order: Cancel is named first, yet OK comes first and takes the first
    // text. So "Opravit" yields mrOk and "zpět" yields mrCancel.
    QTest::newRow("ok cancel renamed") << uint(mbCancel | mbOK) << QStringList{u"Opravit"_s, u"zpět"_s}
                                       << QStringList{u"Opravit"_s, u"zpět"_s} << QList<int>{mrOk, mrCancel};
    // One text for three buttons: the first is renamed, the other two fall back to their standard
    // captions.
    QTest::newRow("beyond the list") << uint(mbYesNoCancel) << QStringList{u"Uložit"_s}
                                     << QStringList{u"Uložit"_s, u"Ne"_s, u"Storno"_s}
                                     << QList<int>{mrYes, mrNo, mrCancel};
    QTest::newRow("standard") << uint(mbAbortRetryIgnore) << QStringList{}
                              << QStringList{u"Přerušit"_s, u"Opakovat"_s, u"Ignorovat"_s}
                              << QList<int>{mrAbort, mrRetry, mrIgnore};
    // The buttons come out as All, No to all, Yes to all, the reverse of how the flags are written
    // here.
    QTest::newRow("to all") << uint(mbYesToAll | mbNoToAll | mbAll) << QStringList{}
                            << QStringList{u"Vše"_s, u"Ne všem"_s, u"Ano všem"_s}
                            << QList<int>{mrAll, mrNoToAll, mrYesToAll};
}

void TstDialogs::buttonsInCreationOrder() {
    QFETCH(uint, buttons);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, shown);
    QFETCH(QList<int>, results);
    QCOMPARE(buttonTexts(buttons, texts), shown);
    QList<int> got;
    // The leading :: selects the free function; without it the name would resolve to this test
    // slot.
    for (MsgButton b : ::buttonsInCreationOrder(buttons))
        got.append(modalResultOf(b));
    QCOMPARE(got, results);
}

void TstDialogs::messageBoxRenamesButtonsAndMapsResults() {
    MessageBoxDialogs dialogs;
    SeenBox seen;
    whenBoxShows(seen, [](QMessageBox* box) { clickButton(box, u"zpět"_s); });
    const int result =
        dialogs.askWithButtons(u"Přijatá faktura"_s, u"Objednávka má již přijatou fakturu?\rVS faktury 123"_s,
                               MsgType::Warning, mbOKCancel, {u"Opravit"_s, u"zpět"_s});
    QCOMPARE(result, int(mrCancel));
    QCOMPARE(seen.caption, u"Přijatá faktura"_s);
    // The lone carriage return in the message reaches the box as a line feed.
    QCOMPARE(seen.text, u"Objednávka má již přijatou fakturu?\nVS faktury 123"_s);
    QCOMPARE(seen.icon, QMessageBox::Warning);
    QCOMPARE(seen.buttons, (QStringList{u"Opravit"_s, u"zpět"_s}));

    SeenBox again;
    whenBoxShows(again, [](QMessageBox* box) { clickButton(box, u"Opravit"_s); });
    QCOMPARE(dialogs.askWithButtons(u"c"_s, u"t"_s, MsgType::Warning, mbOKCancel, {u"Opravit"_s, u"zpět"_s}),
             int(mrOk));
}

void TstDialogs::messageBoxYesNoAndEscape() {
    MessageBoxDialogs dialogs;
    SeenBox seen;
    whenBoxShows(seen, [](QMessageBox* box) { clickButton(box, u"Ano"_s); });
    // Compares with the number itself, so a change in the value of the Yes code is noticed too.
    QCOMPARE(dialogs.askYesNo(u"Dopravce existuje. Založit další?"_s, u"Pozor"_s), 6);
    QCOMPARE(seen.buttons, (QStringList{u"Ano"_s, u"Ne"_s}));
    QCOMPARE(seen.icon, QMessageBox::Question);

    SeenBox escaped;
    whenBoxShows(escaped, [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
    // Without a Cancel button Escape counts as No; the three-button question below has one, and
    // there Escape gives mrCancel.
    QCOMPARE(dialogs.askYesNo(u"?"_s, u"Pozor"_s), int(mrNo));

    SeenBox cancelled;
    whenBoxShows(cancelled, [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
    QCOMPARE(dialogs.askWithButtons(u"c"_s, u"t"_s, MsgType::Confirmation, mbYesNoCancel, {}), int(mrCancel));
}

void TstDialogs::messageBoxErrorShowsPlainText() {
    MessageBoxDialogs dialogs;
    SeenBox seen;
    whenBoxShows(seen, [](QMessageBox* box) { clickButton(box, u"OK"_s); });
    // With automatic format detection Qt could take the <b> for markup and hide it, so the format
    // must be plain text. The \r\n pair becomes one line feed, not two.
    dialogs.showError(u"<b>Firma</b> & spol.\r\nřádek"_s, u"Chyba"_s);
    QCOMPARE(seen.icon, QMessageBox::Critical);
    QCOMPARE(seen.format, Qt::PlainText);
    QCOMPARE(seen.text, u"<b>Firma</b> & spol.\nřádek"_s);
    QCOMPARE(seen.buttons, QStringList{u"OK"_s});
}

void TstDialogs::scriptedDialogsAnswerAndRecord() {
    ScriptedDialogs d;
    d.answerYes();
    // An answer can be queued by caption. It is resolved when the question comes: "zpět" is the
    // second text of an OK/Cancel pair, hence mrCancel.
    d.press(u"zpět"_s);
    QCOMPARE(d.askYesNo(u"Uložit?"_s, u"Pozor"_s), int(mrYes));
    // Showing information uses up no answer: two answers serve three calls, and the queue still
    // ends empty.
    d.showInfo(u"Není vyplněn VS"_s, u"Pozor"_s);
    QCOMPARE(d.askWithButtons(u"Přijatá faktura"_s, u"t"_s, MsgType::Warning, mbOKCancel,
                              {u"Opravit"_s, u"zpět"_s}),
             int(mrCancel));
    QVERIFY(d.allAnswered());
    QCOMPARE(d.calls().size(), 3);
    QCOMPARE(d.calls().at(1).kind, ScriptedDialogs::Kind::ShowInfo);
    QCOMPARE(d.calls().at(1).text, u"Není vyplněn VS"_s);
    QCOMPARE(d.last().shownButtons, (QStringList{u"Opravit"_s, u"zpět"_s}));
    QCOMPARE(d.callsOf(ScriptedDialogs::Kind::AskYesNo).size(), 1);

    // A question nobody expected is answered as if the box was closed, and counted.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"no answer queued"_s));
    // The fallback matches what Escape gives in a real box: No for a yes/no question, Cancel for
    // OK/Cancel.
    QCOMPARE(d.askYesNo(u"Smazat?"_s, u"Pozor"_s), int(mrNo));
    d.press(u"Neexistuje"_s);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"no button"_s));
    QCOMPARE(d.askWithButtons(u"c"_s, u"t"_s, MsgType::Warning, mbOKCancel, {}), int(mrCancel));
    // One for the question without an answer, one for the caption that no button had.
    QCOMPARE(d.unanswered(), 2);
    QVERIFY(!d.allAnswered());

    d.clear();
    // A handler works out the answer from the recorded call, here from its caption.
    d.setHandler(
        [](const ScriptedDialogs::Call& call) { return call.caption == u"A"_s ? int(mrYes) : int(mrNo); });
    QCOMPARE(d.askYesNo(u"x"_s, u"A"_s), int(mrYes));
    QCOMPARE(d.askYesNo(u"x"_s, u"B"_s), int(mrNo));
}

QTEST_MAIN(TstDialogs)
#include "tst_dialogs.moc"
