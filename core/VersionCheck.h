#pragma once
#include "common/DorvaIni.h"

#include <QChar>
#include <QDateTime>
#include <QString>

class Dialogs;
class ProcessRunner;

// Compares the installed program's modification time with the time the update site publishes
// and fetches the new installer together with its detached signature. The site's files lie in
// "/aktualizace/" below its base address: <base>.ver (second line: the program file name, the
// time "yyyy-mm-dd hh:nn:ss", ".000"), <base>.exe and <base>.exe.sig.
class VersionCheck {
public:
    enum class Outcome {
        NewVersion,   // "A": newer version published; with fetching, its installer fetched and verified
        NoNewVersion, // "N"
        Failed,       // "E": the version could not be determined or the installer not fetched
        Unverified,   // "E" as well: the fetched installer's signature did not verify; it was deleted
    };

    // caFile: an extra CA bundle for the site (see downloadToFile); empty for the default.
    VersionCheck(QString programFolder, DorvaIni::UpdateSite site, QString caFile = {});

    Outcome check(const QString& installerBase, const QString& programFile, bool fetchInstaller);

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

private:
    bool fetch(const QString& name) const;
    bool fetchVerified(const QString& installer) const;

    QString folder_;
    DorvaIni::UpdateSite site_;
    QString caFile_;
};

// "Servis" -> "Kontrola nové verze": runs the check for "setupdorva" and "dorva.exe" with
// fetching, tells the user the outcome and, for a new verified installer, starts it on the
// program folder without waiting. Returns true when the installer was started and the
// program must end so that it can be replaced.
bool kontrolaVerze(VersionCheck& check, Dialogs& dialogs, ProcessRunner& processes);

namespace VersionCheckTexts {
inline const QString caption = QStringLiteral("Objednávky spedice");
inline const QString update =
    QStringLiteral("Nyní bude aktualizován program Objednávky. \rBude proveden restart programu!");
inline const QString failed = QStringLiteral("Chyba připojení. ");
inline const QString unverified = QStringLiteral(
    "Chyba připojení. \rStaženou aktualizaci nebylo možné ověřit, program nebyl aktualizován.");
inline const QString noNewVersion = QStringLiteral("Není nová verze.  ");
inline const QString notStarted = QStringLiteral("Instalační program se nepodařilo spustit.");
} // namespace VersionCheckTexts
