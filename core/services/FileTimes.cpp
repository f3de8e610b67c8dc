#include "core/services/FileTimes.h"

#include <QDir>
#include <QFileInfo>

QDateTime fileModified(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return {};
    return info.lastModified();
}

QDateTime fileTime(const QString& pathPattern) {
    const QFileInfo pattern(pathPattern);
    const QString name = pattern.fileName();
    if (!name.contains(u'*') && !name.contains(u'?'))
        return fileModified(pathPattern);
    const QDir dir = pattern.dir();
    const QStringList matches = dir.entryList({name}, QDir::Files | QDir::Hidden, QDir::Name);
    if (matches.isEmpty())
        return {};
    return QFileInfo(dir.filePath(matches.first())).lastModified();
}
