#pragma once
#include <QString>
#include <QStringList>

// A Windows-style ini file: "[section]" lines, then "key=value" lines. Section and key names
// are case-insensitive, values are plain text (surrounding blanks and one pair of quotes are
// dropped when read). The file is kept in Windows-1250 with CR LF line ends. A missing file or
// key yields the default; writing keeps every other line of the file as it stands. A file that
// starts with a UTF-8 byte-order mark is read and written back as UTF-8. A line break in a
// written section, key or value becomes a blank, so a write never adds lines of its own.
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

    void writeString(const QString& section, const QString& key, const QString& value);
    void writeBool(const QString& section, const QString& key, bool value);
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
