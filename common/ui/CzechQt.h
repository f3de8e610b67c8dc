#pragma once

class QCoreApplication;

// Qt's own texts (file dialogs, print preview, context menus of edit fields) in Czech: loads the
// Czech translation of Qt beside the program ("translations/") or from the Qt installation.
// Returns whether a translation was found.
bool installCzechQtTexts(QCoreApplication& app);
