#pragma once
#include "common/DorvaIni.h"
#include "common/Result.h"

#include <QString>
#include <array>
#include <optional>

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
    // The captions of the four folder fields ("cesta OBJ PDF" ...).
    static QString label(std::size_t i);

    // Writes the four folders exactly as given, creating the file or the section when
    // missing and keeping every other line. Refused with a Czech message, nothing written, when
    // a folder has a character the file's code page does not have or a line break (naming the
    // field and the character), or when the file cannot be written.
    Result<void> save(const Folders& folders) const;
    // The firm's details as stored (section Firma).
    DorvaIni::FirmDetails loadFirm() const;
    // The folders and the firm's details in one write (the details as given: checked by
    // FirmCheck::normalised first); refused as save(folders), a detail named by its caption.
    Result<void> save(const Folders& folders, const DorvaIni::FirmDetails& firm) const;

    // Whether the folders and details differ from what is stored: what a close other than "OK"
    // would drop.
    bool differsFromStored(const Folders& folders, const DorvaIni::FirmDetails& firm) const;

    QString emailSettingsFile() const; // "nastavení e-mailu"
    QString emailTextFile() const;     // "text e-mailu"
    // Opens the file in the desktop's text editor without waiting, an e-mail file made with its
    // defaults first where missing (EmailFiles); false when that fails.
    bool edit(ProcessRunner& processes, const QString& file) const;

    // The program folder made the current folder again (folder choosers may change it, and
    // the layout and filter files are kept in the current folder).
    void restoreCurrentFolder() const;

    const QString& programFolder() const { return folder_; }
    QString iniPath() const;

private:
    Result<void> save(const Folders& folders, const std::optional<DorvaIni::FirmDetails>& firm) const;

    QString folder_;
};
