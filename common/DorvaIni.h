#pragma once
#include "common/Result.h"

#include <QList>
#include <QString>

#include <utility>

class IniFile;

// The keys of dorva.ini beyond LogON (see ConnectionSettings) and their defaults.
namespace DorvaIni {

// dorva.ini in the program folder.
QString path();

// Where a document folder is not configured: "c:" on Windows, the program folder elsewhere.
QString defaultDocumentFolder();

// Section Fmozno, keys DirectoryEdit1_Text .. DirectoryEdit4_Text.
enum class Folder { OrderPdf = 1, InvoicePdf = 2, DeliveryNotePdf = 3, BankOrders = 4 };
QString folderKey(Folder folder);
QString documentFolder(const IniFile& ini, Folder folder);
// The same with the program folder given (a session's): the default off Windows.
QString documentFolder(const IniFile& ini, Folder folder, const QString& programFolder);

// Section Aktualizace: the update site (key URL, the site's base address; its files lie in
// "/aktualizace/" below it), the Ed25519 public key in PEM that its releases are signed with (key
// PublicKey, the PEM on one line), and the largest installer fetched (key MaxMiB, in MiB, default
// 512). URL and key empty when not configured.
inline constexpr qint64 kMiB = 1024 * 1024;
inline constexpr int kDefaultInstallerMiB = 512;
inline constexpr int kMaxInstallerMiB = 65536;
struct UpdateSite {
    QString url;
    QString publicKey;
    qint64 maxInstallerBytes = kDefaultInstallerMiB * kMiB;
};
// Refused with a Czech message: a URL that is not https://, a MaxMiB that is no whole number from
// 1 to kMaxInstallerMiB.
Result<UpdateSite> updateSite(const IniFile& ini);
// The refusal of an update site address that is not https://.
Result<void> requireHttpsUpdateSite(const QString& url);

// Section Firma: the firm's own details, printed on every document and used as the sender's name
// in the bank files. Keys Nazev, Ulice, Mesto (postcode and town), ICO, DIC, Rejstrik (the register
// entry), Telefon, Email, and Osvobozeni, the legal reason printed with a supply at 0 % VAT
// (default: the exemption of transport services, kVatExemptionDefault). Empty where not set.
inline constexpr const char* kVatExemptionDefault =
    "Osvobozeno od daně dle § 69 zákona č. 235/2004 Sb., o dani z přidané hodnoty.";
struct FirmDetails {
    QString name;
    QString street;
    QString town;
    QString ico;
    QString dic;
    QString registerEntry;
    QString phone;
    QString email;
    QString vatExemption;
    bool operator==(const FirmDetails&) const = default;
};
FirmDetails firmDetails(const IniFile& ini);
// Every detail with its caption in the settings ("název firmy" ...), in the order of the section.
QList<std::pair<QString, QString>> firmFields(const FirmDetails& firm);
// Writes every key of section Firma (into the ini's lines; the caller saves). Refused, nothing
// written, when a detail is one the file cannot hold (IniFile::writeString), naming its caption.
Result<void> writeFirmDetails(IniFile& ini, const FirmDetails& firm);

// The folder with a trailing separator ("/" added unless it ends with "/" or "\").
QString withSeparator(const QString& folder);

} // namespace DorvaIni
