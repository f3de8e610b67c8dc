#pragma once
#include "common/Result.h"
#include <QList>
#include <QObject>
#include <QString>

class IniFile;
class QWidget;

// Keeps named control properties of a window in dorva.ini: section = the window's class name,
// key = control name + "_" + property. Numbers in their shortest form, Booleans "True"/"False",
// a date edit's text as shown. A value that cannot be read leaves the control as it is.
// The window owns it (a child object of the window), however it was created.
class FormStorage : public QObject {
public:
    FormStorage(QString section, QWidget* window);
    // Adds a control (found by object name below the window) and its property:
    // "Value" of a spin box, "Checked" of a check box, "Text" of a date or line edit.
    void add(const QString& controlName, const QString& property);

    void restore(const IniFile& ini) const;
    // Stores every control's value; one the file cannot hold (see IniFile::writeString) keeps its
    // old value, and the first such refusal is returned with the control's caption.
    Result<void> store(IniFile& ini) const;

    // The window's own place: keys named after the window (its object name) + "_Left", "_Top",
    // "_Width", "_Height" (its geometry when shown normally) and "_WindowState" ("Maximized" or
    // "Normal"). restorePlacement() is called before the window is first shown and returns
    // false when nothing usable is stored; a place off every screen keeps only its size.
    bool restorePlacement(const IniFile& ini) const;
    void storePlacement(IniFile& ini) const;

private:
    struct Item {
        QString control;
        QString property;
    };
    QString section_;
    QWidget* window_;
    QList<Item> items_;
};
