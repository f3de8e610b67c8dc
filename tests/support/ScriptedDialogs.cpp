/*
 * Both kinds of question build a Call, let decide() fill in its result, and only then append it to
 * the record. A handler takes precedence over the queue, whose entries are either modal results or
 * button texts. A question that cannot be answered from the queue gets the box's escape result and
 * a warning, so the flow under test still runs on.
 */
#include "ScriptedDialogs.h"

#include <QtGlobal>

void ScriptedDialogs::answer(int modalResult) {
    answers_.append(modalResult);
}

void ScriptedDialogs::press(const QString& buttonText) {
    answers_.append(buttonText);
}

QList<ScriptedDialogs::Call> ScriptedDialogs::callsOf(Kind kind) const {
    QList<Call> out;
    for (const Call& c : calls_)
        if (c.kind == kind)
            out.append(c);
    return out;
}

// An installed handler stays in force.
void ScriptedDialogs::clear() {
    answers_.clear();
    calls_.clear();
    unanswered_ = 0;
}

int ScriptedDialogs::decide(Call& call) {
    // The queue is left untouched here, and the handler sees a result of mrNone and a record
    // without this call.
    if (handler_) {
        call.result = handler_(call);
        return call.result;
    }
    if (answers_.isEmpty()) {
        ++unanswered_;
        qWarning("ScriptedDialogs: no answer queued for \"%s\"", qPrintable(call.text));
        call.result = escapeResult(call.buttons);
        return call.result;
    }
    const std::variant<int, QString> next = answers_.takeFirst();
    // A queued number is returned as it is, without checking that the box has such a button.
    if (const int* result = std::get_if<int>(&next)) {
        call.result = *result;
        return call.result;
    }
    const QString& wanted = std::get<QString>(next);
    const QList<MsgButton> order = buttonsInCreationOrder(call.buttons);
    // The text must match exactly. Both lists are in creation order, so index 1 in shownButtons is
    // order.at(1).
    const qsizetype at = call.shownButtons.indexOf(wanted);
    if (at < 0) {
        // The queued text is already used up, so the next question takes the entry after it.
        ++unanswered_;
        qWarning("ScriptedDialogs: no button \"%s\" in \"%s\" (buttons: %s)", qPrintable(wanted),
                 qPrintable(call.text), qPrintable(call.shownButtons.join(u", ")));
        call.result = escapeResult(call.buttons);
        return call.result;
    }
    call.result = modalResultOf(order.at(at));
    return call.result;
}

int ScriptedDialogs::askYesNo(const QString& text, const QString& caption) {
    Call call{Kind::AskYesNo,           text,  caption, MsgType::Confirmation, mbYesNo, {},
              buttonTexts(mbYesNo, {}), mrNone};
    decide(call);
    calls_.append(call);
    return call.result;
}

void ScriptedDialogs::showInfo(const QString& text, const QString& caption) {
    calls_.append(
        Call{Kind::ShowInfo, text, caption, MsgType::Information, mbOK, {}, {QStringLiteral("OK")}, mrOk});
}

void ScriptedDialogs::showError(const QString& text, const QString& caption) {
    calls_.append(
        Call{Kind::ShowError, text, caption, MsgType::Error, mbOK, {}, {QStringLiteral("OK")}, mrOk});
}

int ScriptedDialogs::askWithButtons(const QString& caption, const QString& text, MsgType type,
                                    MsgButtons buttons, const QStringList& texts) {
    // Replaced before the Call is built, so the record shows mbOK rather than 0.
    if (buttons == 0)
        buttons = mbOK;
    Call call{Kind::AskWithButtons,          text,  caption, type, buttons, texts,
              ::buttonTexts(buttons, texts), mrNone};
    decide(call);
    calls_.append(call);
    return call.result;
}
