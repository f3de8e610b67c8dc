#include "core/services/TextUtil.h"

#include <QLocale>

QString trimSpaces(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == u' ')
        ++begin;
    while (end > begin && text.at(end - 1) == u' ')
        --end;
    return text.mid(begin, end - begin);
}

QString leftPart(const QString& text, qsizetype n) {
    return n <= 0 ? QString() : text.left(n);
}

QString rightPart(const QString& text, qsizetype n) {
    return n <= 0 ? QString() : text.right(n);
}

QString padLeft(const QString& text, QChar fill, qsizetype length) {
    return text.size() >= length ? text : QString(length - text.size(), fill) + text;
}

QString padRight(const QString& text, QChar fill, qsizetype length) {
    return text.size() >= length ? text : text + QString(length - text.size(), fill);
}

QString padRightSpaces(const QString& text, qsizetype length) {
    return padRight(text, u' ', length);
}

bool containsText(const QString& part, const QString& text) {
    return !part.isEmpty() && text.contains(part, Qt::CaseSensitive);
}

QString upperCase(const QString& text) {
    return QLocale::system().toUpper(text);
}

QString replaceChar(const QString& text, QChar ch, const QString& replacement) {
    QString out = text;
    out.replace(ch, replacement);
    return out;
}

QString replaceIgnoreCase(const QString& text, const QString& oldText, const QString& newText) {
    if (oldText.isEmpty())
        return text;
    QString out;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(oldText, from, Qt::CaseInsensitive);
        if (at < 0)
            break;
        out += QStringView(text).mid(from, at - from);
        out += newText;
        from = at + oldText.size();
    }
    out += QStringView(text).mid(from);
    return out;
}

qsizetype findFrom(const QString& part, const QString& text, qsizetype start) {
    if (part.isEmpty())
        return 0;
    const qsizetype from = start < 1 ? 0 : start - 1;
    if (from >= text.size())
        return 0;
    return text.indexOf(part, from, Qt::CaseSensitive) + 1;
}

QString nextToken(QString& text, const QString& separator) {
    const qsizetype at = separator.isEmpty() ? -1 : text.indexOf(separator);
    QString token;
    if (at < 0) {
        token = text;
        text.clear();
    } else {
        token = text.left(at);
        text.remove(0, at + separator.size());
    }
    return token;
}

int tokenCount(const QString& text, const QString& separator) {
    QString rest = text;
    int count = 0;
    while (!rest.isEmpty()) {
        nextToken(rest, separator);
        ++count;
    }
    return count;
}

QString tokenAt(const QString& text, const QString& separator, int index) {
    if (index < 0)
        return {};
    QString rest = text;
    for (int i = 0; !rest.isEmpty(); ++i) {
        QString token = nextToken(rest, separator);
        if (i == index)
            return token;
    }
    return {};
}

QString addBackslash(const QString& folder) {
    if (folder.endsWith(u'/') || folder.endsWith(u'\\'))
        return folder;
    return folder + u'/';
}
