#include "common/DorvaIni.h"

#include "common/IniFile.h"
#include "common/ProgramFolder.h"
#include "common/SecureUrl.h"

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

Result<void> requireHttpsUpdateSite(const QString& url) {
    return requireHttps(url, QStringLiteral("Adresa serveru aktualizací"),
                        QStringLiteral("dorva.ini, oddíl Aktualizace, klíč URL"));
}

Result<UpdateSite> updateSite(const IniFile& ini) {
    const QString section = QStringLiteral("Aktualizace");
    UpdateSite site;
    site.url = ini.readString(section, QStringLiteral("URL")).trimmed();
    site.publicKey = ini.readString(section, QStringLiteral("PublicKey")).trimmed();
    // No address at all is a site not configured, which the check reports as such.
    if (!site.url.isEmpty())
        if (const Result<void> secure = requireHttpsUpdateSite(site.url); !secure)
            return Result<UpdateSite>::fail(secure.error());
    const QString limit = ini.readString(section, QStringLiteral("MaxMiB")).trimmed();
    if (!limit.isEmpty()) {
        bool ok = false;
        const int mib = limit.toInt(&ok);
        if (!ok || mib < 1 || mib > kMaxInstallerMiB)
            return Result<UpdateSite>::fail(
                QStringLiteral("Největší velikost aktualizace (dorva.ini, oddíl Aktualizace, klíč MaxMiB) "
                               "musí být celé číslo MiB od 1 do %1, nastaveno je „%2“.")
                    .arg(kMaxInstallerMiB)
                    .arg(limit));
        site.maxInstallerBytes = mib * kMiB;
    }
    return Result<UpdateSite>::ok(site);
}

namespace {
const QString firmSection = QStringLiteral("Firma");

// The keys of section Firma with the detail each holds and its caption in the settings, in the
// order they are written.
struct FirmKey {
    const char* key;
    QString FirmDetails::*value;
    const char* caption;
};
constexpr FirmKey firmKeys[] = {
    {"Nazev", &FirmDetails::name, "název firmy"},
    {"Ulice", &FirmDetails::street, "ulice a číslo"},
    {"Mesto", &FirmDetails::town, "PSČ a obec"},
    {"ICO", &FirmDetails::ico, "IČO"},
    {"DIC", &FirmDetails::dic, "DIČ"},
    {"Rejstrik", &FirmDetails::registerEntry, "zápis v rejstříku"},
    {"Telefon", &FirmDetails::phone, "telefon"},
    {"Email", &FirmDetails::email, "e-mail"},
    {"Osvobozeni", &FirmDetails::vatExemption, "důvod osvobození od DPH"},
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

QList<std::pair<QString, QString>> firmFields(const FirmDetails& firm) {
    QList<std::pair<QString, QString>> out;
    for (const FirmKey& k : firmKeys)
        out.append({QString::fromUtf8(k.caption), firm.*k.value});
    return out;
}

Result<void> writeFirmDetails(IniFile& ini, const FirmDetails& firm) {
    for (const auto& [caption, value] : firmFields(firm))
        if (Result<void> r = ini.check(value); !r)
            return Result<void>::fail(QStringLiteral("Pole „") + caption + QStringLiteral("“: ") + r.error());
    for (const FirmKey& k : firmKeys)
        if (Result<void> r = ini.writeString(firmSection, QLatin1String(k.key), firm.*k.value); !r)
            return r;
    return Result<void>::ok();
}

QString withSeparator(const QString& folder) {
    if (folder.endsWith(u'/') || folder.endsWith(u'\\'))
        return folder;
    return folder + u'/';
}

} // namespace DorvaIni
