#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// Modal results of a message box, numbered as callers compare them (Yes is 6).
enum ModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
    mrNoToAll = 9,
    mrYesToAll = 10,
    mrClose = 11,
    mrHelp = 12,
};

// The kind of box: decides the icon.
enum class MsgType { Warning, Error, Information, Confirmation, Custom };

// One button of a box. A box creates its buttons in the order of this enum, whatever
// order the set was written in; renamed buttons get their texts in that order.
enum MsgButton : unsigned {
    mbYes = 1u << 0,
    mbNo = 1u << 1,
    mbOK = 1u << 2,
    mbCancel = 1u << 3,
    mbAbort = 1u << 4,
    mbRetry = 1u << 5,
    mbIgnore = 1u << 6,
    mbAll = 1u << 7,
    mbNoToAll = 1u << 8,
    mbYesToAll = 1u << 9,
    mbHelp = 1u << 10,
    mbClose = 1u << 11,
};
// A set of buttons: MsgButton values or-ed together (mbYes | mbNo).
using MsgButtons = unsigned;
constexpr MsgButtons mbYesNo = mbYes | mbNo;
constexpr MsgButtons mbYesNoCancel = mbYes | mbNo | mbCancel;
constexpr MsgButtons mbOKCancel = mbOK | mbCancel;
constexpr MsgButtons mbAbortRetryIgnore = mbAbort | mbRetry | mbIgnore;

// The buttons of a set in the order a box creates them.
QList<MsgButton> buttonsInCreationOrder(MsgButtons buttons);
// The modal result that pressing the button gives.
int modalResultOf(MsgButton button);
// The standard Czech text of a button ("Ano", "Ne", "OK", "Storno", ...).
QString standardButtonText(MsgButton button);
// The texts the box shows: the given texts one by one in creation order, the standard text
// for the buttons beyond the list.
QStringList buttonTexts(MsgButtons buttons, const QStringList& texts);
// The text as a box shows it: callers mark line breaks with CR ("\r"); CR LF and lone CR
// become line breaks.
QString boxText(const QString& text);

// Every message box of the programs goes through this interface, so that flows run
// unattended in tests (see tests/support/ScriptedDialogs.h). All boxes are modal.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // A question box with the buttons Yes and No; returns mrYes (6) or mrNo (7).
    virtual int askYesNo(const QString& text, const QString& caption) = 0;
    // An information box with an OK button.
    virtual void showInfo(const QString& text, const QString& caption) = 0;
    // An error box with an OK button.
    virtual void showError(const QString& text, const QString& caption) = 0;
    // A box of the given type and button set; buttonTexts rename the buttons in creation
    // order (see buttonsInCreationOrder). Returns the modal result of the button pressed;
    // closing the box without a button gives the result of Cancel, No or the only button.
    virtual int askWithButtons(const QString& caption, const QString& text, MsgType type, MsgButtons buttons,
                               const QStringList& buttonTexts) = 0;
};

// The result a box gives when it is closed without pressing a button: Cancel when the set
// has it, else No, else the last button created.
int escapeResult(MsgButtons buttons);
