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

namespace {
const QString firmSection = QStringLiteral("Firma");

// The keys of section Firma with the detail each holds, in the order they are written.
struct FirmKey {
    const char* key;
    QString FirmDetails::*value;
};
constexpr FirmKey firmKeys[] = {
    {"Nazev", &FirmDetails::name},
    {"Ulice", &FirmDetails::street},
    {"Mesto", &FirmDetails::town},
    {"ICO", &FirmDetails::ico},
    {"DIC", &FirmDetails::dic},
    {"Rejstrik", &FirmDetails::registerEntry},
    {"Telefon", &FirmDetails::phone},
    {"Email", &FirmDetails::email},
    {"Osvobozeni", &FirmDetails::vatExemption},
};
} // namespace

FirmDetails firmDetails(const IniFile& ini) {
    FirmDetails f;
    for (const FirmKey& k : firmKeys)
        f.*k.value = ini.readString(firmSection, QLatin1String(k.key)).trimmed();
    if (f.vatExemption.isEmpty())
        f.vatExemption = QString::fromUtf8(kVatExemptionDefault);
    return f;
}

void writeFirmDetails(IniFile& ini, const FirmDetails& firm) {
    for (const FirmKey& k : firmKeys)
        ini.writeString(firmSection, QLatin1String(k.key), firm.*k.value);
}

QString withSeparator(const QString& folder) {
    if (folder.endsWith(u'/') || folder.endsWith(u'\\'))
        return folder;
    return folder + u'/';
}

} // namespace DorvaIni
