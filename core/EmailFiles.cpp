#include "core/EmailFiles.h"

#include "common/DorvaIni.h"
#include "common/IniFile.h"

#include <QFile>
#include <QSaveFile>

namespace EmailFiles {

namespace {
DorvaIni::FirmDetails firmOf(const QString& programFolder) {
    return DorvaIni::firmDetails(IniFile(programFolder + QStringLiteral("dorva.ini")));
}
} // namespace

QString settingsPath(const QString& programFolder) {
    return programFolder + QStringLiteral("email.ini");
}

QString textPath(const QString& programFolder) {
    return programFolder + QStringLiteral("email_txt.ini");
}

bool ensureSettings(const QString& programFolder) {
    const QString path = settingsPath(programFolder);
    if (QFile::exists(path))
        return true;
    const DorvaIni::FirmDetails firm = firmOf(programFolder);
    IniFile ini(path);
    const QString section = QStringLiteral("email");
    // Every key there for the user to fill in; an empty one leaves the deployment's value.
    ini.writeString(section, QStringLiteral("email"), firm.email);
    ini.writeString(section, QStringLiteral("jmeno"), firm.name);
    ini.writeString(section, QStringLiteral("smtp"), QString());
    ini.writeString(section, QStringLiteral("heslo"), QString());
    ini.writeString(section, QStringLiteral("port"), QStringLiteral("465"));
    if (!ini.save())
        return false;
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

QString defaultText(const QString& firmName) {
    QString text = QStringLiteral("Dobrý den,\r\n\r\nv příloze Vám zasíláme fakturu za přepravu.\r\n\r\n"
                                  "S pozdravem\r\n");
    if (!firmName.isEmpty())
        text += firmName + QStringLiteral("\r\n");
    return text;
}

bool ensureText(const QString& programFolder) {
    const QString path = textPath(programFolder);
    if (QFile::exists(path))
        return true;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(defaultText(firmOf(programFolder).name).toUtf8());
    return f.commit();
}

} // namespace EmailFiles
