#pragma once

class QCoreApplication;

// Qt's own texts (file dialogs, print preview, context menus of edit fields) in Czech: loads the
// Czech translation of Qt beside the program ("translations/") or from the Qt installation.
// Returns whether a translation was found.
bool installCzechQtTexts(QCoreApplication& app);

// What both programs set at start, whatever the system's locale: the Czech locale for every
// number, date, month and day name Qt shows (date edits and their calendars included), Qt's own
// texts in Czech, and Qt's own file and folder dialogs, since those of the desktop keep the
// desktop's language.
void useCzech(QCoreApplication& app);
