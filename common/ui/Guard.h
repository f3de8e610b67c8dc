#pragma once
#include <functional>

class Dialogs;
class QString;

// Runs one user action of either program. A database error (DbError, the client's text), a
// refusal (Refusal, its Czech text) or any other failure is shown in the standard error box and
// stops the action; nothing escapes into the event loop. A busy cursor the action left set is
// reset before the box shows. Returns whether the action ran to its end.
bool guarded(Dialogs& dialogs, const std::function<void()>& action);

// Esc or the close box of a window that holds typing not yet written: true when the window may
// close, that is when nothing is unsaved or "Zahodit rozepsané změny?" is answered Yes. No
// leaves the window open with everything as it was.
bool mayDiscard(Dialogs& dialogs, bool unsavedChanges, const QString& caption);
