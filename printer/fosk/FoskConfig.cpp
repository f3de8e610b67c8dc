#include "printer/fosk/FoskConfig.h"

#include "common/IniFile.h"
#include "common/ProgramFolder.h"

QString defaultDocumentFolder() {
#ifdef Q_OS_WIN
    return QStringLiteral("c:");
#else
    return programFolder();
#endif
}

QString readDocumentFolder(const QString& iniPath, const QString& key) {
    return IniFile(iniPath).readString(QStringLiteral("Fmozno"), key, defaultDocumentFolder());
}

QString withSeparator(const QString& folder) {
    if (folder.endsWith(u'/') || folder.endsWith(u'\\'))
        return folder;
    return folder + u'/';
}

FoskConfig FoskConfig::read(const QString& iniPath) {
    const IniFile ini(iniPath);
    FoskConfig c;
    c.connection = ConnectionSettings::fromIni(ini, QStringLiteral("00"));
    c.orderPdfFolder = ini.readString(QStringLiteral("Fmozno"), QStringLiteral("DirectoryEdit1_Text"), defaultDocumentFolder());
    return c;
}
