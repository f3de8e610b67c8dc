#pragma once
#include "common/ConnectionSettings.h"

#include <QString>

// What the print program reads from dorva.ini at start: section LogON (its own workstation
// default "00") and the order PDF folder of section Fmozno.
struct FoskConfig {
    ConnectionSettings connection;
    QString orderPdfFolder;

    static FoskConfig read(const QString& iniPath);
};
