#include "common/Cp1250.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

QByteArray toCp1250(const QString& text) {
    QStringEncoder enc("windows-1250");
    QByteArray out = enc.encode(text);
    return out;
}

QString fromCp1250(const QByteArray& bytes) {
    QStringDecoder dec("windows-1250");
    return dec.decode(bytes);
}

bool readCp1250Lines(const QString& path, QStringList* lines) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QString text = fromCp1250(f.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    QStringList l = text.split(u'\n');
    if (!l.isEmpty() && l.back().isEmpty())
        l.removeLast();
    *lines = l;
    return true;
}

bool writeCp1250Lines(const QString& path, const QStringList& lines) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray data;
    for (const QString& line : lines) {
        data += toCp1250(line);
        data += "\r\n";
    }
    return f.write(data) == data.size() && f.commit();
}
