#pragma once
#include <QString>

// Copies the file in blocks of 16 384 bytes and gives the target the source's modification time.
// The copy is written under a temporary name beside the target and renamed over it only when it
// is complete, so that a failed copy leaves an existing target as it was. False when the source
// cannot be read, the temporary file cannot be created or written, or the rename fails.
bool copyFile(const QString& source, const QString& target);

// A document number as it goes into a file name ("fa" + number + ".pdf"): digits only, one to ten
// of them. A number read from the database is checked before a path is made of it, so that no
// stored text can lead a file elsewhere ("../", "/", a drive).
bool isDocumentNumber(const QString& number);
// Throws Refusal "Číslo <what> „…“ smí mít jen číslice (nejvýše 10), soubor nelze vytvořit."
// unless isDocumentNumber(number).
void requireDocumentNumber(const QString& number, const QString& what);
