#include "common/UnattendedDialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

void UnattendedDialogs::write(const QString& kind, const QString& caption, const QString& text) {
    QString t = boxText(text);
    t.replace(u'\n', QStringLiteral("\\n"));
    const QString line = kind + QStringLiteral(" [") + caption + QStringLiteral("] ") + t + u'\n';
    QDir().mkpath(QFileInfo(log_).absolutePath());
    QFile f(log_);
    if (f.open(QIODevice::WriteOnly | QIODevice::Append))
        f.write(line.toUtf8());
    std::fputs(line.toLocal8Bit().constData(), stderr);
}

int UnattendedDialogs::askYesNo(const QString& text, const QString& caption) {
    write(QStringLiteral("otázka"), caption, text);
    return mrNo;
}

void UnattendedDialogs::showInfo(const QString& text, const QString& caption) {
    write(QStringLiteral("informace"), caption, text);
}

void UnattendedDialogs::showError(const QString& text, const QString& caption) {
    write(QStringLiteral("chyba"), caption, text);
}

int UnattendedDialogs::askWithButtons(const QString& caption, const QString& text, MsgType,
                                      MsgButtons buttons, const QStringList&) {
    write(QStringLiteral("otázka"), caption, text);
    return escapeResult(buttons);
}
