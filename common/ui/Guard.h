#pragma once
#include <functional>

class Dialogs;

// Runs one user action of either program. A database error (DbError, the client's text), a
// refusal (Refusal, its Czech text) or any other failure is shown in the standard error box and
// stops the action; nothing escapes into the event loop. A busy cursor the action left set is
// reset before the box shows. Returns whether the action ran to its end.
bool guarded(Dialogs& dialogs, const std::function<void()>& action);
