#include "common/Cp1250.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <utility>

namespace {

// The characters of the bytes 0x80 to 0xFF, as the Windows code page has them; the five bytes it
// leaves undefined stand for the control characters of the same value. Converted here rather
// than through the system's converters: reading dorva.ini at start then loads no conversion
// library or data.
constexpr std::array<char16_t, 128> upper = {
    0x20ac, 0x0081, 0x201a, 0x0083, 0x201e, 0x2026, 0x2020, 0x2021, 0x0088, 0x2030, 0x0160, 0x2039, 0x015a,
    0x0164, 0x017d, 0x0179, 0x0090, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0161, 0x203a, 0x015b, 0x0165, 0x017e, 0x017a, 0x00a0, 0x02c7, 0x02d8, 0x0141, 0x00a4, 0x0104, 0x00a6,
    0x00a7, 0x00a8, 0x00a9, 0x015e, 0x00ab, 0x00ac, 0x00ad, 0x00ae, 0x017b, 0x00b0, 0x00b1, 0x02db, 0x0142,
    0x00b4, 0x00b5, 0x00b6, 0x00b7, 0x00b8, 0x0105, 0x015f, 0x00bb, 0x013d, 0x02dd, 0x013e, 0x017c, 0x0154,
    0x00c1, 0x00c2, 0x0102, 0x00c4, 0x0139, 0x0106, 0x00c7, 0x010c, 0x00c9, 0x0118, 0x00cb, 0x011a, 0x00cd,
    0x00ce, 0x010e, 0x0110, 0x0143, 0x0147, 0x00d3, 0x00d4, 0x0150, 0x00d6, 0x00d7, 0x0158, 0x016e, 0x00da,
    0x0170, 0x00dc, 0x00dd, 0x0162, 0x00df, 0x0155, 0x00e1, 0x00e2, 0x0103, 0x00e4, 0x013a, 0x0107, 0x00e7,
    0x010d, 0x00e9, 0x0119, 0x00eb, 0x011b, 0x00ed, 0x00ee, 0x010f, 0x0111, 0x0144, 0x0148, 0x00f3, 0x00f4,
    0x0151, 0x00f6, 0x00f7, 0x0159, 0x016f, 0x00fa, 0x0171, 0x00fc, 0x00fd, 0x0163, 0x02d9,
};

// The same pairs ordered by character, for encoding.
const std::array<std::pair<char16_t, char>, 128>& byCharacter() {
    static const auto pairs = [] {
        std::array<std::pair<char16_t, char>, 128> p{};
        for (int i = 0; i < 128; ++i)
            p[size_t(i)] = {upper[size_t(i)], char(0x80 + i)};
        std::sort(p.begin(), p.end());
        return p;
    }();
    return pairs;
}

// What a character without a byte becomes: SUB, once for a whole surrogate pair.
constexpr char substitute = 0x1a;

// Characters dropped instead of substituted, as the system converter does: Unicode's default
// ignorable code points without a byte (joiners, direction marks, variation selectors, the
// byte-order mark, tags).
constexpr std::array<std::pair<char32_t, char32_t>, 16> ignorable = {{
    {0x034f, 0x034f},
    {0x061c, 0x061c},
    {0x115f, 0x1160},
    {0x17b4, 0x17b5},
    {0x180b, 0x180f},
    {0x200b, 0x200f},
    {0x202a, 0x202e},
    {0x2060, 0x206f},
    {0x3164, 0x3164},
    {0xfe00, 0xfe0f},
    {0xfeff, 0xfeff},
    {0xffa0, 0xffa0},
    {0xfff0, 0xfff8},
    {0x1bca0, 0x1bca3},
    {0x1d173, 0x1d17a},
    {0xe0000, 0xe0fff},
}};

bool isIgnorable(char32_t c) {
    return std::any_of(ignorable.begin(), ignorable.end(),
                       [c](const auto& r) { return c >= r.first && c <= r.second; });
}

} // namespace

bool appendCp1250(QByteArray& out, QStringView text) {
    const auto& pairs = byCharacter();
    // Written through a pointer into room for one byte a character (never more is needed).
    const qsizetype n = text.size();
    const qsizetype before = out.size();
    out.resize(before + n);
    char* d = out.data() + before;
    const QChar* s = text.data();
    bool whole = true;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i].unicode();
        if (c < 0x80) {
            *d++ = char(c);
            whole = whole && c != u'\r' && c != u'\n';
            continue;
        }
        const auto it = std::lower_bound(pairs.begin(), pairs.end(), std::pair<char16_t, char>{c, 0},
                                         [](const auto& a, const auto& b) { return a.first < b.first; });
        if (it != pairs.end() && it->first == c) {
            *d++ = it->second;
            continue;
        }
        char32_t code = c;
        if (QChar::isHighSurrogate(c) && i + 1 < n && s[i + 1].isLowSurrogate())
            code = QChar::surrogateToUcs4(c, s[++i].unicode());
        if (!isIgnorable(code)) {
            *d++ = substitute;
            whole = false;
        }
    }
    out.truncate(d - out.data());
    return whole;
}

QByteArray toCp1250(const QString& text) {
    QByteArray out;
    appendCp1250(out, text);
    return out;
}

namespace {

// The check of checkCp1250Line(); with anyCharacter only line ends are refused (a file kept in a
// Unicode form holds every character).
Result<void> checkLine(const QString& text, bool anyCharacter) {
    const auto& pairs = byCharacter();
    const QChar* s = text.constData();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i].unicode();
        const bool lineEnd = c == u'\r' || c == u'\n';
        if ((c < 0x80 || anyCharacter) && !lineEnd)
            continue;
        if (!lineEnd && std::binary_search(pairs.begin(), pairs.end(), std::pair<char16_t, char>{c, 0},
                                           [](const auto& a, const auto& b) { return a.first < b.first; }))
            continue;
        char32_t code = c;
        if (QChar::isHighSurrogate(c) && i + 1 < n && s[i + 1].isLowSurrogate())
            code = QChar::surrogateToUcs4(c, s[i + 1].unicode());
        if (!lineEnd && isIgnorable(code))
            continue;
        // The text as the message shows it: on one line, long ones cut.
        QString shown = text;
        shown.replace(u'\r', u' ').replace(u'\n', u' ');
        if (shown.size() > 60)
            shown = shown.left(57) + QStringLiteral("…");
        const QString number = QStringLiteral("U+%1").arg(uint(code), 4, 16, QChar(u'0')).toUpper();
        QString what;
        if (lineEnd)
            what = QStringLiteral("konec řádku (") + number +
                   QStringLiteral("), který do řádku souboru nelze zapsat.");
        else if (QChar::isPrint(code) && !QChar::isSpace(code))
            what = QStringLiteral("znak „") + QString::fromUcs4(&code, 1) + QStringLiteral("“ (") + number +
                   QStringLiteral("), který kódování Windows-1250 nemá.");
        else
            what = QStringLiteral("znak ") + number + QStringLiteral(", který kódování Windows-1250 nemá.");
        return Result<void>::fail(QStringLiteral("Text „") + shown +
                                  QStringLiteral("“ nelze uložit: obsahuje ") + what);
    }
    return Result<void>::ok();
}

} // namespace

Result<void> checkCp1250Line(const QString& text) {
    return checkLine(text, false);
}

Result<void> checkOneLine(const QString& text) {
    return checkLine(text, true);
}

QString fromCp1250(const QByteArray& bytes) {
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* d = out.data();
    for (const char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        *d++ = QChar(u < 0x80 ? char16_t(u) : upper[u - 0x80]);
    }
    return out;
}

bool readCp1250Lines(const QString& path, QStringList* lines) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QString text = fromCp1250(f.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    QStringList l = text.split(u'\n');
    if (!l.isEmpty() && l.back().isEmpty())
        l.removeLast();
    *lines = l;
    return true;
}

bool writeCp1250Lines(const QString& path, const QStringList& lines) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray data;
    for (const QString& line : lines) {
        data += toCp1250(line);
        data += "\r\n";
    }
    return f.write(data) == data.size() && f.commit();
}
