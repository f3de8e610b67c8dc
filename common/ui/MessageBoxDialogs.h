#pragma once
#include "common/Dialogs.h"

#include <memory>

class QWidget;

// Dialogs shown as QMessageBox, owned by the given window (the main window of the program);
// without one, by the active window.
class MessageBoxDialogs : public Dialogs {
public:
    explicit MessageBoxDialogs(QWidget* owner = nullptr) : owner_(owner) {}
    void setOwner(QWidget* owner) { owner_ = owner; }

    int askYesNo(const QString& text, const QString& caption) override;
    void showInfo(const QString& text, const QString& caption) override;
    void showError(const QString& text, const QString& caption) override;
    int askWithButtons(const QString& caption, const QString& text, MsgType type, MsgButtons buttons,
                       const QStringList& buttonTexts) override;

private:
    QWidget* owner() const;
    QWidget* owner_;
};

// The boxes a program shows: unattended into the file DORVA_DIALOGS_TO names, else into
// `fallbackLog` when it is given, else real message boxes.
std::unique_ptr<Dialogs> makeProgramDialogs(const QString& fallbackLog = {});
