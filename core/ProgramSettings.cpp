#include "core/ProgramSettings.h"

#include "common/DorvaIni.h"
#include "common/IniFile.h"
#include "core/EmailFiles.h"
#include "core/services/ProcessRunner.h"

#include <QDir>

namespace {
const QString section = QStringLiteral("Fmozno");

DorvaIni::Folder folderAt(std::size_t i) {
    return DorvaIni::Folder(int(i) + 1);
}
} // namespace

ProgramSettings::ProgramSettings(QString programFolder) : folder_(DorvaIni::withSeparator(programFolder)) {}

QString ProgramSettings::iniPath() const {
    return folder_ + QStringLiteral("dorva.ini");
}

ProgramSettings::Folders ProgramSettings::load() const {
    const IniFile ini(iniPath());
    Folders folders;
    for (std::size_t i = 0; i < folders.size(); ++i)
        folders[i] = DorvaIni::documentFolder(ini, folderAt(i));
    return folders;
}

QString ProgramSettings::label(std::size_t i) {
    static const char* const labels[4] = {"cesta OBJ PDF", "cesta FaV PDF", "cesta DL PDF", "cesta KB"};
    return i < 4 ? QString::fromUtf8(labels[i]) : QString();
}

Result<void> ProgramSettings::save(const Folders& folders) const {
    return save(folders, std::nullopt);
}

DorvaIni::FirmDetails ProgramSettings::loadFirm() const {
    return DorvaIni::firmDetails(IniFile(iniPath()));
}

Result<void> ProgramSettings::save(const Folders& folders, const DorvaIni::FirmDetails& firm) const {
    return save(folders, std::optional<DorvaIni::FirmDetails>(firm));
}

Result<void> ProgramSettings::save(const Folders& folders,
                                   const std::optional<DorvaIni::FirmDetails>& firm) const {
    IniFile ini(iniPath());
    // Every value is checked before any is written: all are saved, or none.
    const auto refused = [](const QString& field, const QString& why) {
        return Result<void>::fail(QStringLiteral("Pole „") + field + QStringLiteral("“: ") + why +
                                  QStringLiteral("\rNastavení nebylo uloženo."));
    };
    for (std::size_t i = 0; i < folders.size(); ++i)
        if (Result<void> r = ini.check(folders[i]); !r)
            return refused(label(i), r.error());
    if (firm)
        for (const auto& [caption, value] : DorvaIni::firmFields(*firm))
            if (Result<void> r = ini.check(value); !r)
                return refused(caption, r.error());
    for (std::size_t i = 0; i < folders.size(); ++i)
        if (Result<void> r = ini.writeString(section, DorvaIni::folderKey(folderAt(i)), folders[i]); !r)
            return r;
    if (firm)
        if (Result<void> r = DorvaIni::writeFirmDetails(ini, *firm); !r)
            return r;
    if (!ini.save())
        return Result<void>::fail(QStringLiteral("Nastavení nelze uložit do souboru ") + iniPath() + u'.');
    return Result<void>::ok();
}

bool ProgramSettings::differsFromStored(const Folders& folders, const DorvaIni::FirmDetails& firm) const {
    return folders != load() || !(firm == loadFirm());
}

QString ProgramSettings::emailSettingsFile() const {
    return folder_ + QStringLiteral("email.ini");
}

QString ProgramSettings::emailTextFile() const {
    return folder_ + QStringLiteral("email_txt.ini");
}

bool ProgramSettings::edit(ProcessRunner& processes, const QString& file) const {
    // The editor gets a file to show on a fresh install too.
    if (file == emailSettingsFile() && !EmailFiles::ensureSettings(folder_))
        return false;
    if (file == emailTextFile() && !EmailFiles::ensureText(folder_))
        return false;
    return openDocument(processes, file);
}

void ProgramSettings::restoreCurrentFolder() const {
    QDir::setCurrent(folder_);
}
