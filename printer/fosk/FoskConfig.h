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

// A configured document folder: "c:" on Windows and the program folder elsewhere when not set.
QString defaultDocumentFolder();
// Reads Fmozno/<key> with that default.
QString readDocumentFolder(const QString& iniPath, const QString& key);
// The folder with a trailing separator ("/" or "\" already there counts).
QString withSeparator(const QString& folder);
