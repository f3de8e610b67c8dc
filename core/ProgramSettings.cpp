#include "core/ProgramSettings.h"

#include "common/DorvaIni.h"
#include "common/IniFile.h"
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

bool ProgramSettings::save(const Folders& folders) const {
    IniFile ini(iniPath());
    for (std::size_t i = 0; i < folders.size(); ++i)
        ini.writeString(section, DorvaIni::folderKey(folderAt(i)), folders[i]);
    return ini.save();
}

DorvaIni::FirmDetails ProgramSettings::loadFirm() const {
    return DorvaIni::firmDetails(IniFile(iniPath()));
}

bool ProgramSettings::save(const Folders& folders, const DorvaIni::FirmDetails& firm) const {
    IniFile ini(iniPath());
    for (std::size_t i = 0; i < folders.size(); ++i)
        ini.writeString(section, DorvaIni::folderKey(folderAt(i)), folders[i]);
    DorvaIni::writeFirmDetails(ini, firm);
    return ini.save();
}

QString ProgramSettings::emailSettingsFile() const {
    return folder_ + QStringLiteral("email.ini");
}

QString ProgramSettings::emailTextFile() const {
    return folder_ + QStringLiteral("email_txt.ini");
}

bool ProgramSettings::edit(ProcessRunner& processes, const QString& file) const {
    return openDocument(processes, file);
}

void ProgramSettings::restoreCurrentFolder() const {
    QDir::setCurrent(folder_);
}
