#pragma once
#include "common/Result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The bytes of a bank file: every line in Windows-1250 followed by CR LF, no byte-order mark.
QByteArray bankFileBytes(const QStringList& lines);
// Whether every line can go into a bank file as it is (checkCp1250Line()); otherwise the Czech
// message names the file (`name`), the line and the character.
Result<void> checkBankFileLines(const QString& name, const QStringList& lines);
// Writes the bytes under a temporary name beside `path` and renames it over `path` once it is
// complete, so that nobody ever finds half a file. Refused with a Czech message naming the file.
Result<void> writeBankFile(const QString& path, const QByteArray& bytes);
