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

UpdateSite updateSite(const IniFile& ini) {
    const QString section = QStringLiteral("Aktualizace");
    return {ini.readString(section, QStringLiteral("URL")).trimmed(),
            ini.readString(section, QStringLiteral("PublicKey")).trimmed()};
}

QString withSeparator(const QString& folder) {
    if (folder.endsWith(u'/') || folder.endsWith(u'\\'))
        return folder;
    return folder + u'/';
}

} // namespace DorvaIni
