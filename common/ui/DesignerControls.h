#pragma once
#include <QString>

class QDateEdit;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QWidget;

// The plain controls of the windows, made with their designer names (objectName).
// A line edit, read-only when asked.
QLineEdit* designerEdit(QWidget* parent, const char* name, bool readOnly = false);
// A date edit "dd.MM.yyyy" with the calendar pop-up.
QDateEdit* designerDateEdit(QWidget* parent, const char* name);
// The "dní" box of a due date: 0 to 999 days, 60 until the window sets its own.
QSpinBox* designerDaysSpin(QWidget* parent, const char* name);
// A push button that does not take Enter as the dialog's default.
QPushButton* designerButton(QWidget* parent, const char* name, const QString& text);
