/*
 * Logs each message box as one entry and returns at once, so a run with no user never waits for an
 * answer.
 */
#include "printer/fosk/UnattendedDialogs.h"

#include <QDir>
#include <QFile>

#include <cstdio>

void UnattendedDialogs::log(const QString& kind, const QString& caption, const QString& text) {
    const QString line = kind + QStringLiteral(" [") + caption + QStringLiteral("] ") + boxText(text) + u'\n';
    // Opening for append creates a missing file but not its folder, so the folder comes first.
    QDir().mkpath(folder_);
    QFile f(QDir(folder_).filePath(QStringLiteral("fosk-messages.txt")));
    if (f.open(QIODevice::Append))
        f.write(line.toUtf8());
    // Runs even if the file did not open, so standard error still gets the message.
    std::fputs(line.toLocal8Bit().constData(), stderr);
}

int UnattendedDialogs::askYesNo(const QString& text, const QString& caption) {
    log(QStringLiteral("otázka"), caption, text);
    // Declines whatever the text asks.
    return mrNo;
}

void UnattendedDialogs::showInfo(const QString& text, const QString& caption) {
    log(QStringLiteral("informace"), caption, text);
}

void UnattendedDialogs::showError(const QString& text, const QString& caption) {
    log(QStringLiteral("chyba"), caption, text);
}

int UnattendedDialogs::askWithButtons(const QString& caption, const QString& text, MsgType, MsgButtons buttons,
                                      const QStringList&) {
    log(QStringLiteral("otázka"), caption, text);
    return escapeResult(buttons);
}
