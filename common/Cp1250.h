#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

// Texts of the Windows workstations' ANSI code page (Windows-1250).
QByteArray toCp1250(const QString& text);
QString fromCp1250(const QByteArray& bytes);

// Reads a Windows-1250 text file into lines (CR LF, LF or CR ends); false when it cannot be read.
bool readCp1250Lines(const QString& path, QStringList* lines);
// Writes every line followed by CR LF, replacing the file; false when it cannot be written.
bool writeCp1250Lines(const QString& path, const QStringList& lines);
