#pragma once
#include "common/Clock.h"
#include "common/Dialogs.h"
#include "common/ProgramFolder.h"
#include "core/services/ProcessRunner.h"

// The services a window or flow gets injected: message boxes, child processes, the clock.
// The program passes the real ones (AppServices below), tests their fakes.
struct Services {
    Dialogs& dialogs;
    ProcessRunner& processes;
    const Clock& clock;

    bool runProgram(const QString& commandLine, bool hidden, bool wait) const {
        return ::runProgram(processes, commandLine, hidden, wait);
    }
    bool openDocument(const QString& path) const { return processes.openDocument(path); }
};

// The real services of the program: message boxes owned by the main window, QProcess, the
// system clock. Keep it alive as long as the windows that use it.
class AppServices {
public:
    AppServices() = default;
    AppServices(const AppServices&) = delete;
    AppServices& operator=(const AppServices&) = delete;

    // The window that owns the message boxes (the main window, once it exists).
    void setMainWindow(QWidget* window) { dialogs_.setOwner(window); }
    Services services() { return Services{dialogs_, processes_, clock_}; }

private:
    MessageBoxDialogs dialogs_;
    QProcessRunner processes_;
    SystemClock clock_;
};
