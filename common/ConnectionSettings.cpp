#include "common/ConnectionSettings.h"

#include "common/IniFile.h"

#include <algorithm>

int ConnectionSettings::portNumber() const {
    bool ok = false;
    const int n = port.trimmed().toInt(&ok);
    return ok && n > 0 && n < 65536 ? n : 3306;
}

QStringList ConnectionSettings::hosts() const {
    QStringList list;
    for (const QString& h : host.split(u','))
        if (!h.trimmed().isEmpty())
            list.append(h.trimmed());
    if (list.isEmpty())
        list.append(QStringLiteral("localhost"));
    return list;
}

ConnectionSettings ConnectionSettings::fromIni(const IniFile& ini, const QString& defaultCisloPC) {
    const QString section = QStringLiteral("LogON");
    const QString envHost = qEnvironmentVariable("DORVA_DB_HOST");
    const QString envPassword = qEnvironmentVariable("DORVA_DB_PASSWORD");
    ConnectionSettings s;
    s.host = ini.readString(section, QStringLiteral("IP"),
                            envHost.isEmpty() ? QStringLiteral("localhost") : envHost);
    s.user = ini.readString(section, QStringLiteral("User"), QStringLiteral("spedice"));
    s.password = ini.readString(section, QStringLiteral("Password"), envPassword);
    s.port = ini.readString(section, QStringLiteral("SQLport"), QStringLiteral("3306"));
    s.database = ini.readString(section, QStringLiteral("Database"), QStringLiteral("spedice"));
    s.cisloPC = ini.readString(section, QStringLiteral("CisloPC"), defaultCisloPC);
    return s;
}

bool isValidWorkstationCode(const QString& code) {
    // Every character of the whole text (a trailing newline included) is checked.
    if (code.isEmpty() || code.size() > 8)
        return false;
    return std::all_of(code.begin(), code.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9');
    });
}

QString invalidWorkstationCodeMessage(const QString& code) {
    return QStringLiteral("Neplatné číslo pracoviště \"") + code +
           QStringLiteral("\" v souboru dorva.ini (sekce LogON, klíč CisloPC).\r"
                          "Povolena jsou písmena a číslice bez diakritiky, 1 až 8 znaků.\r"
                          "Program bude ukončen.");
}
