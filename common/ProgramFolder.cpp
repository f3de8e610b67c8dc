/*
 * Asks Qt for the executable's folder once an application object exists, and before that resolves
 * the /proc/self/exe link of Linux.
 */
#include "common/ProgramFolder.h"

#include <QCoreApplication>
#include <QFileInfo>

QString programFolder() {
    QString dir;
    if (QCoreApplication::instance())
        dir = QCoreApplication::applicationDirPath();
    else
        dir = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2);
    if (!dir.endsWith(u'/'))
        dir += u'/';
    return dir;
}
