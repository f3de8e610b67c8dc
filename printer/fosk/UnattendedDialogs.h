#pragma once
#include "common/Dialogs.h"

// Message boxes of an unattended run (FOSK_PREVIEW_TO set): each message is appended to
// "fosk-messages.txt" in that folder and written to standard error; no window opens.
// Questions are answered with the box's escape result.
class UnattendedDialogs : public Dialogs {
public:
    explicit UnattendedDialogs(const QString& folder) : folder_(folder) {}

    int askYesNo(const QString& text, const QString& caption) override;
    void showInfo(const QString& text, const QString& caption) override;
    void showError(const QString& text, const QString& caption) override;
    int askWithButtons(const QString& caption, const QString& text, MsgType type, MsgButtons buttons,
                       const QStringList& buttonTexts) override;

private:
    void log(const QString& kind, const QString& caption, const QString& text);
    QString folder_;
};
