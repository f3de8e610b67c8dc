#pragma once
#include "common/Dialogs.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <variant>

// Dialogs for tests: answers come from a queue prepared by the test, and every box the code
// under test shows is recorded. Information and error boxes only have OK and take no answer.
//
//   ScriptedDialogs dialogs;
//   dialogs.answer(mrYes);            // the next question is answered Yes
//   dialogs.press(u"Opravit"_s);      // the next question: the button with that text
//   ... run the flow ...
//   QCOMPARE(dialogs.calls().size(), 2);
//   QVERIFY(dialogs.allAnswered());
class ScriptedDialogs : public Dialogs {
public:
    enum class Kind { AskYesNo, ShowInfo, ShowError, AskWithButtons };

    struct Call {
        Kind kind;
        QString text; // as the caller passed it (line breaks as CR)
        QString caption;
        MsgType type;
        MsgButtons buttons;
        QStringList buttonTexts;  // the texts as the caller passed them
        QStringList shownButtons; // what the box shows, in creation order
        int result;               // what the box returned (mrOk for information and error boxes)
    };

    // Queues the modal result of the next question (askYesNo or askWithButtons).
    void answer(int modalResult);
    void answerYes() { answer(mrYes); }
    void answerNo() { answer(mrNo); }
    // Queues pressing the button that shows this text in the next question.
    void press(const QString& buttonText);
    // When set, decides every question instead of the queue (may inspect state, return a result).
    void setHandler(std::function<int(const Call&)> handler) { handler_ = std::move(handler); }

    const QList<Call>& calls() const { return calls_; }
    const Call& last() const { return calls_.last(); }
    QList<Call> callsOf(Kind kind) const;
    // Questions asked after the queue ran empty (they got the box's escape result).
    int unanswered() const { return unanswered_; }
    // True when every queued answer was used and no question went unanswered.
    bool allAnswered() const { return answers_.isEmpty() && unanswered_ == 0; }
    // Drops the record and the queue.
    void clear();

    int askYesNo(const QString& text, const QString& caption) override;
    void showInfo(const QString& text, const QString& caption) override;
    void showError(const QString& text, const QString& caption) override;
    int askWithButtons(const QString& caption, const QString& text, MsgType type, MsgButtons buttons,
                       const QStringList& buttonTexts) override;

private:
    int decide(Call& call);

    QList<std::variant<int, QString>> answers_;
    QList<Call> calls_;
    std::function<int(const Call&)> handler_;
    int unanswered_ = 0;
};
