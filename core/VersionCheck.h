#pragma once
#include "common/DorvaIni.h"

#include <QChar>
#include <QDateTime>
#include <QString>

class Dialogs;
class ProcessRunner;

// Told how the installer's download goes; the window shows it. Every call comes on the calling
// thread, from within the check.
class DownloadProgress {
public:
    virtual ~DownloadProgress() = default;
    // The download of `total` bytes begins.
    virtual void started(qint64 total) = 0;
    // `received` of `total` bytes are in; false stops the download.
    virtual bool advanced(qint64 received, qint64 total) = 0;
    // The download is over, whether it succeeded or not.
    virtual void finished() = 0;
};

// Compares the installed program's modification time with the time the update site publishes
// and fetches the new installer, checked against the release's signed manifest. The site's files
// lie in "/aktualizace/" below its base address: <base>.ver (second line: the program file name,
// the time "yyyy-mm-dd hh:nn:ss", ".000"), <base>.manifest (see UpdateSignature::Manifest),
// <base>.manifest.sig (its Ed25519 signature, the raw 64 bytes) and <base>.exe.
//
// The installer is fetched only when the signed manifest names it, names as its version the time
// the version file offers, and that time is newer than the installed program's; it is streamed
// into "<base>.exe.part" with its SHA-256 computed on the way, and becomes <base>.exe only when
// its length and digest are the signed ones. Whatever fails, no installer is left behind.
class VersionCheck {
public:
    enum class Outcome {
        NewVersion,   // "A": newer version published; with fetching, its installer fetched and verified
        NoNewVersion, // "N"
        Failed,       // "E": the version could not be determined or the installer not fetched
        Unverified,   // "E" as well: the manifest's signature, the installer's length or digest is wrong
        Rollback,     // "E": the signed version is not the offered one or not newer than the installed
        TooLarge,     // "E": the installer is longer than the site's limit
        Insecure,     // "E": the site's address is not https://; nothing was fetched
        Stopped,      // "E": the user stopped the download
    };

    // caFile: an extra CA bundle for the site (see downloadToFile); empty for the default.
    VersionCheck(QString programFolder, DorvaIni::UpdateSite site, QString caFile = {});

    Outcome check(const QString& installerBase, const QString& programFile, bool fetchInstaller,
                  DownloadProgress* progress = nullptr);

    // The result letter of an outcome: "A", "N" or "E".
    static QChar letter(Outcome outcome);
    // The site's update folder, ending with "/aktualizace/"; empty when no site is configured.
    QString folderUrl() const;
    // The published time in the version file's second line: the program file name (any case)
    // and ".000" both taken as "|", the trimmed text between the first and the second "|";
    // empty when the line has fewer than two of them.
    static QString publishedTime(const QString& line, const QString& programFile);
    // A modification time as the version file and verze.log write it; the zero time
    // ("0000-00-00 00:00:00", before every real one) for a missing file.
    static QString timeText(const QDateTime& time);

    const QString& programFolder() const { return folder_; }
    const DorvaIni::UpdateSite& site() const { return site_; }

private:
    bool fetch(const QString& name, qint64 maxBytes) const;
    Outcome fetchInstaller(const QString& installerBase, const QString& published, const QString& installed,
                           DownloadProgress* progress) const;

    QString folder_;
    DorvaIni::UpdateSite site_;
    QString caFile_;
};

// "Servis" -> "Kontrola nové verze": runs the check for "setupdorva" and "dorva.exe" with
// fetching, tells the user the outcome and, for a new verified installer, starts it on the
// program folder without waiting. Returns true when the installer was started and the
// program must end so that it can be replaced.
bool kontrolaVerze(VersionCheck& check, Dialogs& dialogs, ProcessRunner& processes,
                   DownloadProgress* progress = nullptr);
// The text shown for an outcome that installs nothing (empty for NewVersion).
QString outcomeText(VersionCheck::Outcome outcome, const VersionCheck& check);

namespace VersionCheckTexts {
inline const QString caption = QStringLiteral("Objednávky spedice");
inline const QString update =
    QStringLiteral("Nyní bude aktualizován program Objednávky. \rBude proveden restart programu!");
inline const QString failed = QStringLiteral("Chyba připojení. ");
inline const QString unverified = QStringLiteral(
    "Chyba připojení. \rStaženou aktualizaci nebylo možné ověřit, program nebyl aktualizován.");
inline const QString rollback = QStringLiteral("Chyba připojení. \rPodepsaná verze aktualizace neodpovídá "
                                               "nabízené verzi, program nebyl aktualizován.");
inline const QString tooLarge = QStringLiteral(
    "Instalační soubor aktualizace je větší než povolených %1 MiB (dorva.ini, oddíl Aktualizace, "
    "klíč MaxMiB), program nebyl aktualizován.");
inline const QString stopped =
    QStringLiteral("Stahování aktualizace bylo přerušeno, program nebyl aktualizován.");
inline const QString noNewVersion = QStringLiteral("Není nová verze.  ");
inline const QString notStarted = QStringLiteral("Instalační program se nepodařilo spustit.");
} // namespace VersionCheckTexts
