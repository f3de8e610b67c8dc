#include "lookup/LookupConfig.h"

#include "common/IniFile.h"
#include "common/SecureUrl.h"

#include <QDir>
#include <QUrl>

namespace {

QString baseOrDefault(const QString& value, const QString& def) {
    QString base = value.trimmed();
    while (base.endsWith(u'/'))
        base.chop(1);
    return base.isEmpty() ? def : base;
}

QString encodedIco(const QString& ico) {
    return QString::fromLatin1(QUrl::toPercentEncoding(ico, QByteArray(), "-._~"));
}

} // namespace

Result<void> LookupConfig::checkAddresses() const {
    if (const Result<void> ares = requireHttps(aresBase, QStringLiteral("Adresa registru ARES"),
                                               QStringLiteral("mi_ravo.ini, oddíl Servery, klíč ARES"));
        !ares)
        return ares;
    return requireHttps(isirBase, QStringLiteral("Adresa registru ISIR"),
                        QStringLiteral("mi_ravo.ini, oddíl Servery, klíč ISIR"));
}

Result<LookupConfig> LookupConfig::fromIni(const QString& iniPath, const QString& programFolder) {
    LookupConfig config;
    const IniFile ini(iniPath);
    const QString section = QStringLiteral("Servery");
    config.aresBase = baseOrDefault(ini.readString(section, QStringLiteral("ARES")), config.aresBase);
    config.isirBase = baseOrDefault(ini.readString(section, QStringLiteral("ISIR")), config.isirBase);
    const QString ca = ini.readString(section, QStringLiteral("CAFile")).trimmed();
    if (!ca.isEmpty())
        config.caFile = QDir::isAbsolutePath(ca) ? ca : QDir(programFolder).filePath(ca);
    if (const Result<void> secure = config.checkAddresses(); !secure)
        return Result<LookupConfig>::fail(secure.error());
    return Result<LookupConfig>::ok(config);
}

QString isirSearchUrl(const QString& base, const QString& ico) {
    return base +
           QStringLiteral("/isir/ueu/vysledek_lustrace.do?nazev_osoby=&vyhledat_pouze_podle_zacatku=on"
                          "&podpora_vyhledat_pouze_podle_zacatku=true&jmeno_osoby=&ic=") +
           encodedIco(ico) +
           QStringLiteral(
               "&datum_narozeni=&rc=&mesto=&cislo_senatu=&bc_vec=&rocnik=&id_osoby_puvodce="
               "&druh_stav_konkursu=&datum_stav_od=&datum_stav_do=&aktualnost=AKTUALNI_I_UKONCENA"
               "&druh_kod_udalost=&datum_akce_od=&datum_akce_do=&nazev_osoby_f=&cislo_senatu_vsns="
               "&druh_vec_vsns=&bc_vec_vsns=&rocnik_vsns=&cislo_senatu_icm=&bc_vec_icm=&rocnik_icm="
               "&rowsAtOnce=50&captcha_answer=&spis_znacky_datum=&spis_znacky_obdobi=14DNI");
}

QString aresCompanyUrl(const QString& base, const QString& ico) {
    return base + QStringLiteral("/ekonomicke-subjekty-v-be/rest/ekonomicke-subjekty/") + encodedIco(ico);
}

QString aresRegisterUrl(const QString& base, const QString& ico) {
    return base + QStringLiteral("/ekonomicke-subjekty-v-be/rest/ekonomicke-subjekty-vr/") + encodedIco(ico);
}
