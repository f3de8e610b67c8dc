#include "printer/fosk/FoskConfig.h"

#include "common/DorvaIni.h"
#include "common/IniFile.h"

FoskConfig FoskConfig::read(const QString& iniPath) {
    const IniFile ini(iniPath);
    FoskConfig c;
    c.connection = ConnectionSettings::fromIni(ini, QStringLiteral("00"));
    c.orderPdfFolder = DorvaIni::documentFolder(ini, DorvaIni::Folder::OrderPdf);
    c.firm = DorvaIni::firmDetails(ini);
    return c;
}
