#include "common/FileUtil.h"

#include "common/Refusal.h"

#include <algorithm>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

bool copyFile(const QString& source, const QString& target) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(target); // a temporary file, renamed over the target on commit
    if (!out.open(QIODevice::WriteOnly))
        return false;
    char buf[16384];
    for (;;) {
        const qint64 n = in.read(buf, sizeof buf);
        if (n < 0) {
            out.cancelWriting();
            return false;
        }
        if (n == 0)
            break;
        if (out.write(buf, n) != n) {
            out.cancelWriting();
            return false;
        }
    }
    // The time is set after the last write has reached the file, and the rename keeps it.
    if (!out.flush()) {
        out.cancelWriting();
        return false;
    }
    // The copy stands even where the file system keeps no modification time.
    out.setFileTime(QFileInfo(in).lastModified(), QFileDevice::FileModificationTime);
    return out.commit();
}

bool isDocumentNumber(const QString& number) {
    if (number.isEmpty() || number.size() > 10)
        return false;
    return std::all_of(number.cbegin(), number.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

void requireDocumentNumber(const QString& number, const QString& what) {
    if (!isDocumentNumber(number))
        throw Refusal(QStringLiteral("Číslo ") + what + QStringLiteral(" „") + number +
                      QStringLiteral("“ smí mít jen číslice (nejvýše 10), soubor nelze vytvořit."));
}
