#pragma once
#include "common/Result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

// A bank file's text, built line by line straight into its bytes: Windows-1250, every line
// followed by CR LF, no byte-order mark. The first line that cannot stand in the file as it is
// (a character the code page lacks, a line break inside a value) is kept whole for the refusal.
class BankFileText {
public:
    explicit BankFileText(qsizetype reserveBytes = 0) { bytes_.reserve(reserveBytes); }

    BankFileText& operator<<(QStringView part);
    BankFileText& operator<<(QLatin1StringView ascii) {
        if (badLine_ == line_)
            badText_ += ascii;
        bytes_.append(ascii.data(), ascii.size());
        return *this;
    }
    BankFileText& operator<<(char ascii) { return *this << QLatin1StringView(&ascii, 1); }
    // Plain digits, a minus before a negative number.
    BankFileText& operator<<(qint64 number);
    void endLine();

    const QByteArray& bytes() const { return bytes_; }
    // The text again, line by line.
    QStringList lines() const;
    // Whether every line can go into the file (checkCp1250Line()); otherwise the Czech message
    // names the file (`name`), the line and the character.
    Result<void> check(const QString& name) const;

private:
    QByteArray bytes_;
    qsizetype line_ = 0;      // lines ended so far
    qsizetype lineStart_ = 0; // where the current line's bytes begin
    qsizetype badLine_ = -1;  // the first line refused, from 0
    QString badText_;         // its whole text
};

// Writes the bytes under a temporary name beside `path` and renames it over `path` once it is
// complete, so that nobody ever finds half a file. Refused with a Czech message naming the file.
Result<void> writeBankFile(const QString& path, const QByteArray& bytes);
