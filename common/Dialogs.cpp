/*
 * Maps a set of button bits to what a message box needs: the buttons in order, their captions, the
 * result of each, and the result of closing the box. The set itself carries no order, so captions
 * and the close result both go through buttonsInCreationOrder, which keeps caption positions and
 * buttons in step. Nothing here holds state or opens a box.
 */
#include "common/Dialogs.h"

namespace {

// Must list each MsgButton in enum order; one left out here would vanish from every box.
constexpr MsgButton kCreationOrder[] = {mbYes,    mbNo,  mbOK,      mbCancel,   mbAbort, mbRetry,
                                        mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp,  mbClose};

} // namespace

QList<MsgButton> buttonsInCreationOrder(MsgButtons buttons) {
    QList<MsgButton> out;
    for (MsgButton b : kCreationOrder)
        if (buttons & b)
            out.append(b);
    return out;
}

int modalResultOf(MsgButton button) {
    switch (button) {
    case mbYes:
        return mrYes;
    case mbNo:
        return mrNo;
    case mbOK:
        return mrOk;
    case mbCancel:
        return mrCancel;
    case mbAbort:
        return mrAbort;
    case mbRetry:
        return mrRetry;
    case mbIgnore:
        return mrIgnore;
    case mbAll:
        return mrAll;
    case mbNoToAll:
        return mrNoToAll;
    case mbYesToAll:
        return mrYesToAll;
    case mbHelp:
        return mrHelp;
    case mbClose:
        return mrClose;
    }
    // Reached when the value is not exactly one button, for example mbYesNo (3).
    return mrNone;
}

QString standardButtonText(MsgButton button) {
    switch (button) {
    case mbYes:
        return QStringLiteral("Ano");
    case mbNo:
        return QStringLiteral("Ne");
    case mbOK:
        return QStringLiteral("OK");
    case mbCancel:
        return QStringLiteral("Storno");
    case mbAbort:
        return QStringLiteral("Přerušit");
    case mbRetry:
        return QStringLiteral("Opakovat");
    case mbIgnore:
        return QStringLiteral("Ignorovat");
    case mbAll:
        return QStringLiteral("Vše");
    case mbNoToAll:
        return QStringLiteral("Ne všem");
    case mbYesToAll:
        return QStringLiteral("Ano všem");
    case mbHelp:
        return QStringLiteral("Nápověda");
    case mbClose:
        return QStringLiteral("Zavřít");
    }
    return {};
}

QStringList buttonTexts(MsgButtons buttons, const QStringList& texts) {
    QStringList out;
    const QList<MsgButton> order = buttonsInCreationOrder(buttons);
    // Texts match by position: mbYesNoCancel with one text "Uložit" gives "Uložit", "Ne",
    // "Storno"; surplus texts are ignored.
    for (qsizetype i = 0; i < order.size(); ++i)
        out.append(i < texts.size() ? texts.at(i) : standardButtonText(order.at(i)));
    return out;
}

QString boxText(const QString& text) {
    QString out = text;
    // CR LF goes first, otherwise the lone CR step would turn it into two line breaks.
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    out.replace(u'\r', u'\n');
    return out;
}

int escapeResult(MsgButtons buttons) {
    if (buttons & mbCancel)
        return mrCancel;
    if (buttons & mbNo)
        return mrNo;
    // With neither Cancel nor No, the last button decides: mbAbortRetryIgnore gives mrIgnore. An
    // empty set gives mrCancel.
    const QList<MsgButton> order = buttonsInCreationOrder(buttons);
    return order.isEmpty() ? mrCancel : modalResultOf(order.last());
}
