#pragma once

struct Session;
class QWidget;

// The database's upkeep as the user meets it: the schema upgrade when the program starts on an
// older database, and "Servis" → "Záloha databáze".
namespace DatabaseService {

// Before the main window works with the database: an older schema is upgraded after one
// question (with a backup offered first), a newer one and an upgrade while other workstations
// are connected are refused. Returns false when the program must end.
bool upgradeAtStart(Session& session, QWidget* parent);
// A backup into the program folder with a progress window; returns true when it was written.
bool backupWithProgress(Session& session, QWidget* parent);

} // namespace DatabaseService
