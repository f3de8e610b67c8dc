#include "payments/BankSettings.h"

#include "common/DorvaIni.h"
#include "common/IniFile.h"

BankSettings BankSettings::fromIni(const IniFile& ini) {
    const QString section = QStringLiteral("Banka");
    BankSettings s;
    s.name = ini.readString(section, QStringLiteral("Nazev"), s.name);
    s.currency = ini.readString(section, QStringLiteral("Mena"), s.currency);
    s.account = ini.readString(section, QStringLiteral("Ucet"), s.account);
    s.bankCode = ini.readString(section, QStringLiteral("KodBanky"), s.bankCode);
    return s;
}

QString firmName(const IniFile& ini) {
    const QString name = DorvaIni::firmDetails(ini).name;
    return name.isEmpty() ? QStringLiteral("Spedice Halux") : name;
}
