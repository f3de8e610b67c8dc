#pragma once
#include <QString>

// Copies the file in blocks of 16 384 bytes into a newly created target (an existing target is
// replaced) and gives the target the source's modification time. False when the source cannot
// be opened, the target cannot be created or a block is written short.
bool copyFile(const QString& source, const QString& target);
