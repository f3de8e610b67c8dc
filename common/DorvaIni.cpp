#include "common/DorvaIni.h"

#include "common/IniFile.h"
#include "common/ProgramFolder.h"

namespace DorvaIni {

QString path() {
    return programFolder() + QStringLiteral("dorva.ini");
}

QString defaultDocumentFolder() {
#ifdef Q_OS_WIN
    return QStringLiteral("c:");
#else
    return programFolder();
#endif
}

QString folderKey(Folder folder) {
    return QStringLiteral("DirectoryEdit%1_Text").arg(int(folder));
}

QString documentFolder(const IniFile& ini, Folder folder) {
    return ini.readString(QStringLiteral("Fmozno"), folderKey(folder), defaultDocumentFolder());
}

QString documentFolder(const IniFile& ini, Folder folder, const QString& programFolder) {
#ifdef Q_OS_WIN
    Q_UNUSED(programFolder);
    return documentFolder(ini, folder);
#else
    return ini.readString(QStringLiteral("Fmozno"), folderKey(folder), programFolder);
#endif
}

UpdateSite updateSite(const IniFile& ini) {
    const QString section = QStringLiteral("Aktualizace");
    return {ini.readString(section, QStringLiteral("URL")).trimmed(),
            ini.readString(section, QStringLiteral("PublicKey")).trimmed()};
}

FirmDetails firmDetails(const IniFile& ini) {
    const QString section = QStringLiteral("Firma");
    const auto read = [&](const char* key, const QString& fallback = QString()) {
        return ini.readString(section, QLatin1String(key), fallback).trimmed();
    };
    FirmDetails f;
    f.name = read("Nazev");
    f.street = read("Ulice");
    f.town = read("Mesto");
    f.ico = read("ICO");
    f.dic = read("DIC");
    f.registerEntry = read("Rejstrik");
    f.phone = read("Telefon");
    f.email = read("Email");
    f.vatExemption = read("Osvobozeni", QString::fromUtf8(kVatExemptionDefault));
    if (f.vatExemption.isEmpty())
        f.vatExemption = QString::fromUtf8(kVatExemptionDefault);
    return f;
}

QString withSeparator(const QString& folder) {
    if (folder.endsWith(u'/') || folder.endsWith(u'\\'))
        return folder;
    return folder + u'/';
}

} // namespace DorvaIni
