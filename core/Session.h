#pragma once
#include "common/Clock.h"
#include "common/Db.h"
#include "common/Dialogs.h"
#include "core/services/ProcessRunner.h"

#include <QString>

// What every window, store and command of the main program works with: the one connection, this
// workstation's code, the message boxes, child processes, the clock and the program folder. Built
// once in app/main.cpp (in tests by TestSession) and passed by reference; nobody else owns the
// connection.
struct Session {
    Db& db;
    QString cisloPC;
    Dialogs& dialogs;
    ProcessRunner& processes;
    const Clock& clock;
    QString programFolder; // with a trailing "/"
};
