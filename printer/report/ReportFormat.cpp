#include "printer/report/ReportFormat.h"

#include <QRegularExpression>

namespace ReportFormat {

QString nameAndTown(const QString& address) {
    static const QRegularExpression separators(QStringLiteral("[,\\r\\n]+"));
    static const QRegularExpression legalForm(
        QStringLiteral("^(s\\.\\s*r\\.\\s*o\\.?|spol\\..*|a\\.\\s*s\\.?|k\\.\\s*s\\.?|v\\.\\s*o\\.\\s*s\\.?|"
                       "z\\.\\s*s\\.?|s\\.\\s*p\\.?|o\\.\\s*p\\.\\s*s\\.?|gmbh.*|ag|se|kg|ltd\\.?|inc\\.?|"
                       "sp\\. z o\\.o\\.)$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression postcode(QStringLiteral("^(CZ-?|SK-?|D-?)?\\d{3}\\s?\\d{2}\\s+"));
    QStringList parts;
    for (const QString& p : address.split(separators, Qt::SkipEmptyParts)) {
        const QString t = p.trimmed();
        if (!t.isEmpty())
            parts << t;
    }
    QString name = parts.value(0);
    qsizetype next = 1;
    while (next < parts.size() && legalForm.match(parts.at(next)).hasMatch())
        name += QStringLiteral(", ") + parts.at(next++);
    if (parts.size() - next < 2)
        return address.simplified();
    QString town = parts.last();
    town.remove(postcode);
    return name + QStringLiteral(", ") + town;
}

} // namespace ReportFormat
