#pragma once
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringEncoder>
#include <QStringList>

// Lines of a GPC statement put together by field positions (1-based), for test files.
namespace gpc {

// Places text at a 1-based position of a line of blanks, widening it as needed.
inline void put(QString& line, int pos, const QString& text) {
    if (line.size() < pos - 1 + text.size())
        line = line.leftJustified(pos - 1 + text.size(), u' ');
    line.replace(pos - 1, text.size(), text);
}

inline QString header(const QString& account16, const QString& number3, const QString& ddmmyy) {
    QString l = QStringLiteral("074");
    put(l, 4, account16);
    put(l, 20, QStringLiteral("FIRMA S.R.O.        "));
    put(l, 106, number3);
    put(l, 109, ddmmyy);
    put(l, 115, QStringLiteral("FFFFFFFFFFFFFF"));
    return l;
}

struct Item {
    QString amount12 = QStringLiteral("000000100000");
    QString vs10 = QStringLiteral("0230100223");
    QString typ = QStringLiteral("2");
    QString mena3 = QStringLiteral("203");
    QString name = QStringLiteral("Plátce Čížek");
    QString ddmmyy = QStringLiteral("150623");
};

inline QString item(const Item& i) {
    QString l = QStringLiteral("075");
    put(l, 4, QStringLiteral("0000001234567890"));
    put(l, 20, QStringLiteral("0000000000987654"));
    put(l, 36, QStringLiteral("0000000000042"));
    put(l, 49, i.amount12);
    put(l, 61, i.typ);
    put(l, 62, i.vs10);
    put(l, 72, QStringLiteral("00"));
    put(l, 74, QStringLiteral("0800"));
    put(l, 78, QStringLiteral("0308"));
    put(l, 82, QStringLiteral("0000000007"));
    put(l, 92, i.ddmmyy);
    put(l, 98, i.name.leftJustified(20, u' '));
    put(l, 118, QStringLiteral("00"));
    put(l, 120, i.mena3);
    put(l, 123, i.ddmmyy);
    return l;
}

inline QString text078(const QString& text) {
    QString l = QStringLiteral("078");
    put(l, 4, text.leftJustified(70, u' '));
    return l;
}

// The lines in Windows-1250 with CR LF (or the given end).
inline QByteArray bytes(const QStringList& lines, const QByteArray& end = "\r\n") {
    QByteArray out;
    QStringEncoder enc("windows-1250");
    for (const QString& l : lines)
        out += QByteArray(enc(l)) + end;
    return out;
}

inline QString write(const QString& path, const QByteArray& data) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(data);
    return path;
}

} // namespace gpc
