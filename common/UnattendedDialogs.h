#pragma once
#include "common/Dialogs.h"

#include <QString>

// Boxes for unattended runs: each box is appended as one line ("kind [caption] text", kind
// "informace", "chyba" or "otázka") to a log file and to standard error, and a question is
// answered as if the box had been closed without a button. No window opens.
class UnattendedDialogs : public Dialogs {
public:
    explicit UnattendedDialogs(QString logFile) : log_(std::move(logFile)) {}

    int askYesNo(const QString& text, const QString& caption) override;
    void showInfo(const QString& text, const QString& caption) override;
    void showError(const QString& text, const QString& caption) override;
    int askWithButtons(const QString& caption, const QString& text, MsgType type, MsgButtons buttons,
                       const QStringList& buttonTexts) override;

private:
    void write(const QString& kind, const QString& caption, const QString& text);
    QString log_;
};
