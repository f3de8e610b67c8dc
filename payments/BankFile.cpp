#include "payments/BankFile.h"

#include "common/Cp1250.h"

#include <QDir>
#include <QSaveFile>

#include <charconv>

BankFileText& BankFileText::operator<<(QStringView part) {
    const qsizetype before = bytes_.size();
    const bool whole = appendCp1250(bytes_, part);
    if (badLine_ == line_)
        badText_ += part; // the refused line, further on
    else if (!whole && badLine_ < 0) {
        // The line as far as it went, and this part as it stands.
        badLine_ = line_;
        badText_ = fromCp1250(bytes_.mid(lineStart_, before - lineStart_)) + part;
    }
    return *this;
}

BankFileText& BankFileText::operator<<(qint64 number) {
    char digits[24];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, number);
    return *this << QLatin1StringView(digits, end - digits);
}

void BankFileText::endLine() {
    bytes_.append("\r\n", 2);
    ++line_;
    lineStart_ = bytes_.size();
}

QStringList BankFileText::lines() const {
    QStringList out = fromCp1250(bytes_).split(QStringLiteral("\r\n"));
    out.removeLast(); // after the last line's end
    return out;
}

Result<void> BankFileText::check(const QString& name) const {
    if (badLine_ < 0)
        return Result<void>::ok();
    const Result<void> r = checkCp1250Line(badText_);
    return Result<void>::fail(
        QStringLiteral("Soubor ") + name + QStringLiteral(" nelze vytvořit, řádek ") +
        QString::number(badLine_ + 1) + QStringLiteral(": ") +
        (r ? QStringLiteral("obsahuje znak, který kódování Windows-1250 nemá.") : r.error()) +
        QStringLiteral("\rŽádný soubor pro banku nebyl zapsán."));
}

Result<void> writeBankFile(const QString& path, const QByteArray& bytes) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return Result<void>::fail(QStringLiteral("Soubor ") + QDir::toNativeSeparators(path) +
                                  QStringLiteral(" nelze vytvořit: ") + f.errorString());
    if (f.write(bytes) != bytes.size() || !f.commit())
        return Result<void>::fail(QStringLiteral("Soubor ") + QDir::toNativeSeparators(path) +
                                  QStringLiteral(" se nepodařilo zapsat celý (plný disk?): ") +
                                  f.errorString());
    return Result<void>::ok();
}
