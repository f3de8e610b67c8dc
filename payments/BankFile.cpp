#include "payments/BankFile.h"

#include "common/Cp1250.h"

#include <QDir>
#include <QSaveFile>

QByteArray bankFileBytes(const QStringList& lines) {
    QString text;
    qsizetype size = 0;
    for (const QString& l : lines)
        size += l.size() + 2;
    text.reserve(size);
    for (const QString& l : lines) {
        text += l;
        text += QStringLiteral("\r\n");
    }
    return toCp1250(text);
}

Result<void> checkBankFileLines(const QString& name, const QStringList& lines) {
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (Result<void> r = checkCp1250Line(lines[i]); !r)
            return Result<void>::fail(QStringLiteral("Soubor ") + name +
                                      QStringLiteral(" nelze vytvořit, řádek ") + QString::number(i + 1) +
                                      QStringLiteral(": ") + r.error() +
                                      QStringLiteral("\rŽádný soubor pro banku nebyl zapsán."));
    return Result<void>::ok();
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
