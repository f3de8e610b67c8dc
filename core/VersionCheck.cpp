#include "core/VersionCheck.h"

#include "common/Cp1250.h"
#include "common/Dialogs.h"
#include "core/UpdateSignature.h"
#include "core/services/Download.h"
#include "core/services/FileTimes.h"
#include "core/services/ProcessRunner.h"

#include <QCoreApplication>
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

bool VersionCheck::fetch(const QString& name) const {
    const QString url = folderUrl();
    if (url.isEmpty())
        return false;
    const QString target = folder_ + name;
    return downloadToFile(url + name, target, caFile_) && QFile::exists(target);
}

// Fetches the installer's signature and checks the installer against it. Whatever fails, the
// installer is deleted so that nothing unverified stays ready to be started.
bool VersionCheck::fetchVerified(const QString& installer) const {
    const QString sigName = installer + QStringLiteral(".sig");
    const QString sigPath = folder_ + sigName;
    QFile::remove(sigPath);
    bool ok = false;
    if (fetch(sigName)) {
        QFile sig(sigPath);
        if (sig.open(QIODevice::ReadOnly) && sig.size() <= 1024)
            ok = UpdateSignature::verifyFile(folder_ + installer, sig.readAll(), site_.publicKey);
    }
    if (!ok) {
        QFile::remove(folder_ + installer);
        QFile::remove(sigPath);
        return false;
    }
#ifndef Q_OS_WIN
    QFile f(folder_ + installer);
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
#endif
    return true;
}

VersionCheck::Outcome VersionCheck::check(const QString& installerBase, const QString& programFile,
                                          bool fetchInstaller) {
    const QString verName = installerBase + QStringLiteral(".ver");
    const QString verPath = folder_ + verName;
    QFile::remove(verPath);
    if (!fetch(verName))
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

    if (outcome == Outcome::NewVersion && fetchInstaller) {
        const QString installer = installerBase + QStringLiteral(".exe");
        QFile::remove(folder_ + installer);
        QFile::remove(folder_ + installer + QStringLiteral(".sig"));
        if (!fetch(installer))
            return Outcome::Failed;
        if (!fetchVerified(installer))
            return Outcome::Unverified;
    }
    return outcome;
}

bool kontrolaVerze(VersionCheck& check, Dialogs& dialogs, ProcessRunner& processes) {
    using namespace VersionCheckTexts;
    QCoreApplication::processEvents();
    const VersionCheck::Outcome outcome =
        check.check(QStringLiteral("setupdorva"), QStringLiteral("dorva.exe"), true);
    switch (outcome) {
    case VersionCheck::Outcome::NewVersion: {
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
    case VersionCheck::Outcome::NoNewVersion:
        dialogs.showInfo(noNewVersion, caption);
        return false;
    case VersionCheck::Outcome::Unverified:
        dialogs.showError(unverified, caption);
        return false;
    case VersionCheck::Outcome::Failed:
        break;
    }
    dialogs.showError(failed, caption);
    return false;
}
