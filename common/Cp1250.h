#pragma once
#include "common/Result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Texts of the Windows workstations' ANSI code page (Windows-1250).
QByteArray toCp1250(const QString& text);
// Appends the text's bytes to `out` as toCp1250() converts it; false when a character without a
// byte (written as the substitute) or a line end was met, so that the line cannot stand as it is.
bool appendCp1250(QByteArray& out, QStringView text);
QString fromCp1250(const QByteArray& bytes);

// Whether the text can stand as one line of a Windows-1250 file as it is: every character has a
// byte in the code page (the invisible ones the conversion drops aside) and none ends a line.
// Otherwise a Czech message naming the text and its first such character, e.g. "Text „Søren“
// nelze uložit: obsahuje znak „ø“ (U+00F8), který kódování Windows-1250 nemá." Used wherever
// typed or stored text goes into an ini file, a bank file or a filter history, so that nothing is
// saved as the substitute byte 0x1A or split into two lines.
Result<void> checkCp1250Line(const QString& text);
// The same for a file kept in a Unicode form: only a line end is refused.
Result<void> checkOneLine(const QString& text);

// Reads a Windows-1250 text file into lines (CR LF, LF or CR ends); false when it cannot be read.
bool readCp1250Lines(const QString& path, QStringList* lines);
// Writes every line followed by CR LF, replacing the file; false when it cannot be written.
bool writeCp1250Lines(const QString& path, const QStringList& lines);
