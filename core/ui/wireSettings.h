#pragma once

class QMainWindow;
struct Session;

// "Servis" -> "Nastavení programu" (the settings dialog, created here once for the whole run)
// and "Servis" -> "Kontrola nové verze" (the version check; the main window closes after a
// verified installer was started).
void wireSettings(QMainWindow& main, Session& session);
