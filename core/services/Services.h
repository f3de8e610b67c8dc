#pragma once
#include "common/Clock.h"
#include "common/Dialogs.h"
#include "common/ProgramFolder.h"
#include "core/services/ProcessRunner.h"

// The services a window or flow gets injected: message boxes, child processes, the clock.
// The program passes the real ones, tests their fakes.
struct Services {
    Dialogs& dialogs;
    ProcessRunner& processes;
    const Clock& clock;

    bool runProgram(const QString& commandLine, bool hidden, bool wait) const {
        return ::runProgram(processes, commandLine, hidden, wait);
    }
    bool openDocument(const QString& path) const { return processes.openDocument(path); }
};
