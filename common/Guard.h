#pragma once
#include <functional>

class Dialogs;

// Runs one user action. A database error or any other failure is shown in the standard error
// box with the client's text and stops the action; nothing escapes into the event loop.
// Returns whether the action ran to its end.
bool guarded(Dialogs& dialogs, const std::function<void()>& action);
