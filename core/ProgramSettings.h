#pragma once
#include "common/DorvaIni.h"

#include <QString>
#include <array>

class ProcessRunner;

// What the settings dialog ("Nastavení programu") does: the four document folders of section
// Fmozno in dorva.ini, the firm's details of section Firma and the two e-mail configuration files
// beside the program.
class ProgramSettings {
public:
    using Folders = std::array<QString, 4>; // DirectoryEdit1 .. DirectoryEdit4

    // programFolder with a trailing "/"; dorva.ini, email.ini and email_txt.ini lie there.
    explicit ProgramSettings(QString programFolder);

    // The four folders as stored, each defaulting to the document-folder default.
    Folders load() const;
    // Writes the four folders exactly as given, creating the file or the section when
    // missing and keeping every other line; false when the file cannot be written.
    bool save(const Folders& folders) const;
    // The firm's details as stored (section Firma).
    DorvaIni::FirmDetails loadFirm() const;
    // The folders and the firm's details in one write (the details as given: checked by
    // FirmCheck::normalised first).
    bool save(const Folders& folders, const DorvaIni::FirmDetails& firm) const;

    QString emailSettingsFile() const; // "nastavení e-mailu"
    QString emailTextFile() const;     // "text e-mailu"
    // Opens the file in the desktop's text editor without waiting; false when that fails.
    bool edit(ProcessRunner& processes, const QString& file) const;

    // The program folder made the current folder again (folder choosers may change it, and
    // the layout and filter files are kept in the current folder).
    void restoreCurrentFolder() const;

    const QString& programFolder() const { return folder_; }
    QString iniPath() const;

private:
    QString folder_;
};
