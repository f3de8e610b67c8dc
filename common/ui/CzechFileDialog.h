#pragma once
#include <QString>

class QFileDialog;
class QWidget;

// Qt's own file and folder dialogs (not the desktop's, which keep the desktop's language), their
// texts Czech through Qt's translation and the files' dates in the programs' Czech form (the file
// list would take them from the system locale: "4 Jan 2027").
namespace CzechFileDialog {

// The dialog itself, not yet shown (for a caller that sets more, and for tests).
QFileDialog* make(QWidget* parent, const QString& caption, const QString& start, const QString& filter = {});

// Modal choosers; an empty text when the user cancels.
QString existingDirectory(QWidget* parent, const QString& caption, const QString& start);
QString openFileName(QWidget* parent, const QString& caption, const QString& start, const QString& filter);
QString saveFileName(QWidget* parent, const QString& caption, const QString& start, const QString& filter);

} // namespace CzechFileDialog
