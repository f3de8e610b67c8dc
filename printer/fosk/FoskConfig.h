#pragma once
#include "common/ConnectionSettings.h"
#include "common/DorvaIni.h"

#include <QString>

// What the print program reads from dorva.ini at start: section LogON (its own workstation
// default "00"), the order PDF folder of section Fmozno and the firm's details of section Firma.
struct FoskConfig {
    ConnectionSettings connection;
    QString orderPdfFolder;
    DorvaIni::FirmDetails firm;

    static FoskConfig read(const QString& iniPath);
};
