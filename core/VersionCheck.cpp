#include "core/VersionCheck.h"

#include "common/Cp1250.h"
#include "common/Dialogs.h"
#include "common/HttpFetch.h"
#include "core/UpdateSignature.h"
#include "core/services/Download.h"
#include "core/services/FileTimes.h"
#include "core/services/ProcessRunner.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

VersionCheck::VersionCheck(QString programFolder, DorvaIni::UpdateSite site, QString caFile)
    : folder_(DorvaIni::withSeparator(programFolder)), site_(std::move(site)), caFile_(std::move(caFile)) {}

QChar VersionCheck::letter(Outcome outcome) {
    switch (outcome) {
    case Outcome::NewVersion:
        return u'A';
    case Outcome::NoNewVersion:
        return u'N';
    case Outcome::Failed:
    case Outcome::Unverified:
    case Outcome::Rollback:
    case Outcome::TooLarge:
    case Outcome::Insecure:
    case Outcome::Stopped:
        break;
    }
    return u'E';
}

QString VersionCheck::folderUrl() const {
    QString base = site_.url.trimmed();
    while (base.endsWith(u'/'))
        base.chop(1);
    if (base.isEmpty())
        return {};
    return base + QStringLiteral("/aktualizace/");
}

QString VersionCheck::publishedTime(const QString& line, const QString& programFile) {
    QString s = line;
    if (!programFile.isEmpty())
        s.replace(programFile, QStringLiteral("|"), Qt::CaseInsensitive);
    s.replace(QStringLiteral(".000"), QStringLiteral("|"));
    const QStringList parts = s.split(u'|');
    if (parts.size() < 3)
        return {};
    return parts.at(1).trimmed();
}

QString VersionCheck::timeText(const QDateTime& time) {
    if (!time.isValid())
        return QStringLiteral("0000-00-00 00:00:00");
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The installed program file; a name "x.exe" that is not there is looked for as "x", since
// the builds for other systems have no suffix.
static QString installedProgram(const QString& folder, const QString& programFile) {
    const QString path = folder + programFile;
    if (programFile.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive) && !QFileInfo::exists(path))
        return path.left(path.size() - 4);
    return path;
}

namespace {
// The small files of the site are never longer than this; a site that sends more is not read.
constexpr qint64 kMaxVersionFileBytes = 64 * 1024;
constexpr qint64 kSignatureBytes = 64;

QByteArray readSmall(const QString& path, qint64 maxBytes) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > maxBytes)
        return {};
    return f.readAll();
}

// Ends the progress however the download ends.
struct ProgressShown {
    DownloadProgress* progress;
    ~ProgressShown() {
        if (progress)
            progress->finished();
    }
};
} // namespace

bool VersionCheck::fetch(const QString& name, qint64 maxBytes) const {
    const QString url = folderUrl();
    if (url.isEmpty())
        return false;
    const QString target = folder_ + name;
    HttpFetchOptions options = downloadOptions(caFile_);
    options.maxBytes = maxBytes;
    return httpFetch(url + name, target, options).ok() && QFile::exists(target);
}

VersionCheck::Outcome VersionCheck::fetchInstaller(const QString& installerBase, const QString& published,
                                                   const QString& installed,
                                                   DownloadProgress* progress) const {
    const QString installer = installerBase + QStringLiteral(".exe");
    const QString manifestName = installerBase + QStringLiteral(".manifest");
    const QString signatureName = manifestName + QStringLiteral(".sig");
    const QString part = folder_ + installer + QStringLiteral(".part");
    const QStringList left{folder_ + installer, part, folder_ + manifestName, folder_ + signatureName};
    for (const QString& path : left)
        QFile::remove(path);
    // Whatever fails from here on, nothing of this release stays in the folder.
    const auto refuse = [&left](Outcome outcome) {
        for (const QString& path : left)
            QFile::remove(path);
        return outcome;
    };

    if (!fetch(manifestName, UpdateSignature::kMaxManifestBytes) || !fetch(signatureName, kSignatureBytes))
        return refuse(Outcome::Unverified);
    const QByteArray manifestText = readSmall(folder_ + manifestName, UpdateSignature::kMaxManifestBytes);
    if (!UpdateSignature::verify(manifestText, readSmall(folder_ + signatureName, kSignatureBytes),
                                 site_.publicKey))
        return refuse(Outcome::Unverified);
    const Result<UpdateSignature::Manifest> manifest = UpdateSignature::parseManifest(manifestText);
    if (!manifest || manifest->file != installer)
        return refuse(Outcome::Unverified);
    // An older release, however genuinely signed, offered as the newer one.
    if (manifest->version != published || manifest->version.compare(installed) <= 0)
        return refuse(Outcome::Rollback);
    if (manifest->size > site_.maxInstallerBytes)
        return refuse(Outcome::TooLarge);

    QCryptographicHash digest(QCryptographicHash::Sha256);
    HttpFetchOptions options = downloadOptions(caFile_);
    // Not a byte beyond the signed length is taken.
    options.maxBytes = manifest->size;
    options.digest = &digest;
    if (progress)
        options.progress = [progress](qint64 received, qint64 total) {
            return progress->advanced(received, total);
        };
    HttpFetchResult fetched;
    {
        if (progress)
            progress->started(manifest->size);
        const ProgressShown shown{progress};
        fetched = httpFetch(folderUrl() + installer, part, options);
    }
    if (fetched.failure == HttpFetchResult::Failure::Stopped)
        return refuse(Outcome::Stopped);
    if (fetched.failure == HttpFetchResult::Failure::TooLarge)
        return refuse(Outcome::Unverified);
    if (!fetched.ok())
        return refuse(Outcome::Failed);
    if (fetched.bytes != manifest->size || digest.result() != manifest->sha256)
        return refuse(Outcome::Unverified);
    if (!QFile::rename(part, folder_ + installer))
        return refuse(Outcome::Failed);
#ifndef Q_OS_WIN
    QFile f(folder_ + installer);
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
#endif
    return Outcome::NewVersion;
}

VersionCheck::Outcome VersionCheck::check(const QString& installerBase, const QString& programFile,
                                          bool fetchInstaller, DownloadProgress* progress) {
    // A site configured as plain http:// is not asked at all.
    if (!site_.url.trimmed().isEmpty() && !DorvaIni::requireHttpsUpdateSite(site_.url.trimmed()))
        return Outcome::Insecure;
    const QString verName = installerBase + QStringLiteral(".ver");
    const QString verPath = folder_ + verName;
    QFile::remove(verPath);
    if (!fetch(verName, kMaxVersionFileBytes))
        return Outcome::Failed;

    QStringList lines;
    QString published;
    if (readCp1250Lines(verPath, &lines) && lines.size() >= 2)
        published = publishedTime(lines.at(1), programFile);
    const QString installed = timeText(fileModified(installedProgram(folder_, programFile)));

    Outcome outcome = Outcome::Failed;
    if (published.compare(installed) > 0)
        outcome = Outcome::NewVersion;
    else if (!published.isEmpty())
        outcome = Outcome::NoNewVersion;

    writeCp1250Lines(folder_ + QStringLiteral("verze.log"), {QStringLiteral("Verze programu: ") + installed,
                                                             QStringLiteral("Verze internet: ") + published});

    if (outcome == Outcome::NewVersion && fetchInstaller)
        return this->fetchInstaller(installerBase, published, installed, progress);
    return outcome;
}

QString outcomeText(VersionCheck::Outcome outcome, const VersionCheck& check) {
    using namespace VersionCheckTexts;
    switch (outcome) {
    case VersionCheck::Outcome::NewVersion:
        return {};
    case VersionCheck::Outcome::NoNewVersion:
        return noNewVersion;
    case VersionCheck::Outcome::Unverified:
        return unverified;
    case VersionCheck::Outcome::Rollback:
        return rollback;
    case VersionCheck::Outcome::TooLarge:
        return tooLarge.arg(check.site().maxInstallerBytes / DorvaIni::kMiB);
    case VersionCheck::Outcome::Insecure:
        return DorvaIni::requireHttpsUpdateSite(check.site().url.trimmed()).error();
    case VersionCheck::Outcome::Stopped:
        return stopped;
    case VersionCheck::Outcome::Failed:
        break;
    }
    return failed;
}

bool kontrolaVerze(VersionCheck& check, Dialogs& dialogs, ProcessRunner& processes,
                   DownloadProgress* progress) {
    using namespace VersionCheckTexts;
    QCoreApplication::processEvents();
    const VersionCheck::Outcome outcome =
        check.check(QStringLiteral("setupdorva"), QStringLiteral("dorva.exe"), true, progress);
    if (outcome == VersionCheck::Outcome::NoNewVersion) {
        dialogs.showInfo(noNewVersion, caption);
        return false;
    }
    if (outcome != VersionCheck::Outcome::NewVersion) {
        dialogs.showError(outcomeText(outcome, check), caption);
        return false;
    }
    dialogs.showInfo(update, caption);
    const QString folder = check.programFolder();
    const QString commandLine = quoteArgument(folder + QStringLiteral("setupdorva.exe")) +
                                QStringLiteral(" /DIR=") + quoteArgument(folder);
    if (!runProgram(processes, commandLine, false, false)) {
        // The user was told the program restarts; say that it does not rather than vanish.
        dialogs.showError(notStarted, caption);
        return false;
    }
    return true;
}
