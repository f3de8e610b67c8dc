#include "common/FileUtil.h"

#include <QFile>
#include <QFileInfo>

bool copyFile(const QString& source, const QString& target) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    char buf[16384];
    for (;;) {
        const qint64 n = in.read(buf, sizeof buf);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (out.write(buf, n) != n)
            return false;
    }
    out.flush();
    const QDateTime modified = QFileInfo(in).lastModified();
    // The copy stands even where the file system keeps no modification time.
    out.setFileTime(modified, QFileDevice::FileModificationTime);
    return true;
}
