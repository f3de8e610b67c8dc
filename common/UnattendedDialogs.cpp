#include "common/UnattendedDialogs.h"

#include <QFile>

void UnattendedDialogs::write(const char* kind, const QString& caption, const QString& text) {
    QFile f(log_);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n').replace(u'\n', QStringLiteral("\\n"));
    f.write((QString::fromLatin1(kind) + u'\t' + caption + u'\t' + t + u'\n').toUtf8());
}

int UnattendedDialogs::askYesNo(const QString& text, const QString& caption) {
    write("askYesNo", caption, text);
    return mrNo;
}

void UnattendedDialogs::showInfo(const QString& text, const QString& caption) { write("showInfo", caption, text); }

void UnattendedDialogs::showError(const QString& text, const QString& caption) { write("showError", caption, text); }

int UnattendedDialogs::askWithButtons(const QString& caption, const QString& text, MsgType, MsgButtons buttons,
                                      const QStringList&) {
    write("askWithButtons", caption, text);
    return escapeResult(buttons);
}

std::unique_ptr<Dialogs> makeProgramDialogs() {
    const QString log = qEnvironmentVariable("DORVA_DIALOGS_TO");
    if (!log.isEmpty())
        return std::make_unique<UnattendedDialogs>(log);
    return std::make_unique<MessageBoxDialogs>();
}
