#pragma once
#include "common/Dialogs.h"

#include <QString>
#include <memory>

// Boxes for unattended runs: each box is appended as one line ("kind<TAB>caption<TAB>text",
// line breaks as "\n") to a log file and answered as if it had been closed without a button.
// The programs use it instead of real boxes when DORVA_DIALOGS_TO names such a file.
class UnattendedDialogs : public Dialogs {
public:
    explicit UnattendedDialogs(QString logFile) : log_(std::move(logFile)) {}

    int askYesNo(const QString& text, const QString& caption) override;
    void showInfo(const QString& text, const QString& caption) override;
    void showError(const QString& text, const QString& caption) override;
    int askWithButtons(const QString& caption, const QString& text, MsgType type, MsgButtons buttons,
                       const QStringList& buttonTexts) override;

private:
    void write(const char* kind, const QString& caption, const QString& text);
    QString log_;
};

// The boxes a program shows: unattended when DORVA_DIALOGS_TO is set, else message boxes.
std::unique_ptr<Dialogs> makeProgramDialogs();
