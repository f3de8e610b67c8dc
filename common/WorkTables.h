#pragma once
#include <QString>

// Name of a workstation's working table: "tmp" + workstation code + suffix (tmpDUo, tmpA2fr).
// The code has been checked at start (isValidWorkstationCode); the suffix is one of the fixed
// suffixes of the program. Anything else is a programming error and throws.
QString workTable(const QString& cisloPC, const QString& suffix);
