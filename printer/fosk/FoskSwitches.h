#pragma once
#include <QString>
#include <QStringList>

// The command switches of the print program, in the order they are compared.
struct FoskSwitch {
    const char* text; // matched exactly, upper case, with its slash
    int button;       // 1..8: the job button it presses
};

// Index in the switch table of the first argument (exact match), or -1.
int matchSwitch(const QString& firstArgument);
const FoskSwitch& switchAt(int index);
int switchCount();
// "/ES": the test window with every job opening the template editor.
bool isDesignSwitch(const QString& firstArgument);
