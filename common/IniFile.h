#pragma once
#include "common/Result.h"

#include <QString>
#include <QStringList>

// A Windows-style ini file: "[section]" lines, then "key=value" lines. Section and key names
// are case-insensitive, values are plain text (surrounding blanks and one pair of quotes are
// dropped when read). The file is kept in Windows-1250 with CR LF line ends. A missing file or
// key yields the default; writing keeps every other line of the file as it stands. A file that
// starts with a UTF-8 byte-order mark is read and written back as UTF-8. A written section, key
// or value with a line break, or (in a Windows-1250 file) with a character the code page does not
// have, is refused with the Czech message of checkCp1250Line() and changes nothing, so a write
// never adds lines of its own nor saves a character as another one.
class IniFile {
public:
    explicit IniFile(const QString& path);

    const QString& path() const { return path_; }
    bool exists() const;

    QString readString(const QString& section, const QString& key, const QString& def = {}) const;
    // The whole value must be a whole number (as Delphi's ReadInteger); otherwise the default.
    int readInteger(const QString& section, const QString& key, int def) const;
    bool readBool(const QString& section, const QString& key, bool def) const;
    bool hasKey(const QString& section, const QString& key) const;

    Result<void> writeString(const QString& section, const QString& key, const QString& value);
    Result<void> writeBool(const QString& section, const QString& key, bool value);
    // Whether writeString() would take the text (the file's own code page).
    Result<void> check(const QString& text) const;
    // Writes the file back; false when it cannot be written.
    bool save() const;
    // Re-reads the file from disk, dropping unsaved changes.
    void reload();

private:
    int findSection(const QString& section) const;
    int findKey(int sectionLine, const QString& key) const;

    QString path_;
    QStringList lines_;
    bool utf8_ = false;
};
