#include "common/IniFile.h"

#include "common/Cp1250.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

bool isSectionLine(const QString& line, QString* name = nullptr) {
    const QString t = line.trimmed();
    if (!t.startsWith(u'[') || !t.contains(u']'))
        return false;
    if (name)
        *name = t.mid(1, t.indexOf(u']') - 1).trimmed();
    return true;
}

QString unquote(QString v) {
    v = v.trimmed();
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v;
}

} // namespace

IniFile::IniFile(const QString& path) : path_(path) {
    reload();
}

bool IniFile::exists() const {
    return QFileInfo::exists(path_);
}

void IniFile::reload() {
    lines_.clear();
    utf8_ = false;
    QFile f(path_);
    if (!f.open(QIODevice::ReadOnly))
        return;
    QByteArray bytes = f.readAll();
    // A file saved as UTF-8 with a byte-order mark (as Notepad does) is read, and kept, as UTF-8.
    utf8_ = bytes.startsWith("\xEF\xBB\xBF");
    QString text = utf8_ ? QString::fromUtf8(bytes.mid(3)) : fromCp1250(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    lines_ = text.split(u'\n');
    if (!lines_.isEmpty() && lines_.back().isEmpty())
        lines_.removeLast();
}

int IniFile::findSection(const QString& section) const {
    for (int i = 0; i < lines_.size(); ++i) {
        QString name;
        if (isSectionLine(lines_[i], &name) && name.compare(section, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int IniFile::findKey(int sectionLine, const QString& key) const {
    for (int i = sectionLine + 1; i < lines_.size(); ++i) {
        const QString& line = lines_[i];
        if (isSectionLine(line))
            break;
        const int eq = line.indexOf(u'=');
        if (eq < 0 || line.trimmed().startsWith(u';'))
            continue;
        if (line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool IniFile::hasKey(const QString& section, const QString& key) const {
    const int s = findSection(section);
    return s >= 0 && findKey(s, key) >= 0;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const {
    const int s = findSection(section);
    if (s < 0)
        return def;
    const int k = findKey(s, key);
    if (k < 0)
        return def;
    const QString& line = lines_[k];
    return unquote(line.mid(line.indexOf(u'=') + 1));
}

int IniFile::readInteger(const QString& section, const QString& key, int def) const {
    const QString v = readString(section, key, QString()).trimmed();
    bool ok = false;
    const int n = v.startsWith(u'$') ? v.mid(1).toInt(&ok, 16) : v.toInt(&ok, 10);
    return ok ? n : def;
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const {
    const QString v = readString(section, key, QString()).trimmed();
    if (v.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (v.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const int n = v.toInt(&ok);
    return ok ? n != 0 : def;
}

Result<void> IniFile::check(const QString& text) const {
    return utf8_ ? checkOneLine(text) : checkCp1250Line(text);
}

Result<void> IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    // A line break would start a line of its own (a key or a section) when the file is read
    // again, a character without a byte would be saved as another one: refused, nothing changed.
    for (const QString* text : {&section, &key, &value})
        if (Result<void> r = check(*text); !r)
            return r;
    const QString entry = key + u'=' + value;
    int s = findSection(section);
    if (s < 0) {
        if (!lines_.isEmpty() && !lines_.back().trimmed().isEmpty())
            lines_.append(QString());
        lines_.append(u'[' + section + u']');
        lines_.append(entry);
        return Result<void>::ok();
    }
    const int k = findKey(s, key);
    if (k >= 0) {
        lines_[k] = entry;
        return Result<void>::ok();
    }
    // Append after the section's last non-empty line.
    int last = s;
    for (int i = s + 1; i < lines_.size() && !isSectionLine(lines_[i]); ++i)
        if (!lines_[i].trimmed().isEmpty())
            last = i;
    lines_.insert(last + 1, entry);
    return Result<void>::ok();
}

Result<void> IniFile::writeBool(const QString& section, const QString& key, bool value) {
    return writeString(section, key, value ? QStringLiteral("True") : QStringLiteral("False"));
}

bool IniFile::save() const {
    if (!utf8_)
        return writeCp1250Lines(path_, lines_);
    QSaveFile f(path_);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray data("\xEF\xBB\xBF");
    for (const QString& line : lines_)
        data += line.toUtf8() + "\r\n";
    return f.write(data) == data.size() && f.commit();
}
