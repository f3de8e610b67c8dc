#include "lookup/KaresorWriter.h"

#include "common/Cp1250.h"

#include <QJsonDocument>

namespace {

const QString kInAres = QStringLiteral(" - v záznamu ARES");

// A value from outside must stay on its own line: the main program reads the file
// by line numbers.
QString oneLine(QString value) {
    value.replace(u'\r', u' ');
    value.replace(u'\n', u' ');
    return value;
}

void appendJson(QStringList* lines, const QByteArray& raw) {
    if (raw.isNull())
        return;
    const QJsonDocument doc = QJsonDocument::fromJson(raw);
    QString text =
        doc.isNull() ? QString::fromUtf8(raw) : QString::fromUtf8(doc.toJson(QJsonDocument::Indented));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    if (text.endsWith(u'\n'))
        text.chop(1);
    *lines += text.split(u'\n');
    *lines << QStringLiteral(" ");
}

} // namespace

QStringList KaresorWriter::fullLines(const KaresorContent& c) {
    const CompanyData& d = c.company;
    QString status;
    if (d.hasErrorCode)
        status = oneLine(d.errorCode) + kInAres;
    else if (d.active)
        status = QStringLiteral("AKTIVNI") + kInAres;
    else
        status = kInAres;

    QStringList lines;
    lines << status << QString() << oneLine(d.name) << oneLine(d.vatNumber) << QString() << oneLine(d.street)
          << oneLine(d.houseNumber) << oneLine(d.orientationNumber) << oneLine(d.postcode)
          << oneLine(d.postTown) << oneLine(d.address) << QString() << oneLine(c.insolvencies)
          << oneLine(c.record.court) << oneLine(c.record.section) << oneLine(c.record.insert)
          << oneLine(czechDate(c.record.registered)) << d.legalForm << QString()
          << QString::number(c.durationMs) + QStringLiteral(" ms") << QString();
    lines << QStringLiteral("ř.01 Nalezl záznam") << QStringLiteral("ř.02")
          << QStringLiteral("ř.03 Obchodní jméno") << QStringLiteral("ř.04 DIČ") << QStringLiteral("ř.05")
          << QStringLiteral("ř.06 Ulice") << QStringLiteral("ř.07 Číslo domovní")
          << QStringLiteral("ř.08 Číslo orientační") << QStringLiteral("ř.09 PSČ")
          << QStringLiteral("ř.10 Pošta") << QStringLiteral("ř.11 Složená adresa") << QStringLiteral("ř.12")
          << QStringLiteral("ř.13 Počet insolvencí") << QStringLiteral("ř.14 OR soud")
          << QStringLiteral("ř.15 OR oddíl") << QStringLiteral("ř.16 OR složka")
          << QStringLiteral("ř.17 OR datum zápisu") << QStringLiteral("ř.18 Právní forma")
          << QStringLiteral("ř.19") << QStringLiteral("ř.20 Trvání dotazování");
    lines << QString();
    appendJson(&lines, c.companyJson);
    appendJson(&lines, c.registerJson);
    lines << QString::number(c.durationMs);
    return lines;
}

QStringList KaresorWriter::failureLines(qint64 durationMs) {
    return {QStringLiteral("ERROR Chyba komunikace, neúspěšné načtení"),
            QString::number(durationMs) + QStringLiteral(" ms")};
}

bool KaresorWriter::write(const QString& path, const QStringList& lines) {
    return writeCp1250Lines(path, lines);
}
