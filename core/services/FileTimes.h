#pragma once
#include <QDateTime>
#include <QString>

// The file's modification time; an invalid QDateTime (the "zero" time) when the file does
// not exist or is not a file.
QDateTime fileModified(const QString& path);
// The modification time of the first file matching the path, whose last part may hold the
// wildcards "*" and "?" (matched without regard to case; "first" in name order); invalid
// when none matches.
QDateTime fileTime(const QString& pathPattern);
