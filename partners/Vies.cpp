#include "partners/Vies.h"

#include "common/HttpFetch.h"
#include "partners/SoapXml.h"

#include <QRegularExpression>

namespace {
const QString kService = QStringLiteral("Služba VIES");

// What a fault code of the service means for the user.
QString faultText(const QString& code) {
    if (code == QLatin1String("INVALID_INPUT"))
        return QStringLiteral("DIČ nemá platný tvar");
    if (code == QLatin1String("MS_UNAVAILABLE") || code == QLatin1String("MS_MAX_CONCURRENT_REQ") ||
        code == QLatin1String("TIMEOUT"))
        return QStringLiteral("registr členského státu je nedostupný");
    if (code == QLatin1String("SERVICE_UNAVAILABLE") || code == QLatin1String("GLOBAL_MAX_CONCURRENT_REQ"))
        return QStringLiteral("služba je nedostupná");
    return code;
}
} // namespace

std::optional<EuVatNumber> parseEuVatNumber(const QString& text) {
    QString s = text.trimmed().toUpper();
    s.remove(QRegularExpression(QStringLiteral("[\\s.\\-]")));
    static const QRegularExpression re(QStringLiteral("^(AT|BE|BG|CY|DE|DK|EE|EL|ES|FI|FR|HR|HU|IE|IT|LT|LU|"
                                                      "LV|MT|NL|PL|PT|RO|SE|SI|SK|XI)([0-9A-Z+*]{2,12})$"));
    const QRegularExpressionMatch m = re.match(s);
    if (!m.hasMatch())
        return std::nullopt;
    return EuVatNumber{m.captured(1), m.captured(2)};
}

QByteArray viesRequest(const EuVatNumber& number) {
    // parseEuVatNumber leaves only letters, digits, "+" and "*": nothing that XML would read.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:urn=\"urn:ec.europa.eu:taxud:vies:services:checkVat:types\">"
           "<soapenv:Body><urn:checkVat><urn:countryCode>" +
           number.country.toLatin1() + "</urn:countryCode><urn:vatNumber>" + number.number.toLatin1() +
           "</urn:vatNumber></urn:checkVat></soapenv:Body></soapenv:Envelope>";
}

Result<ViesAnswer> parseViesAnswer(const QByteArray& xml) {
    ViesAnswer a;
    bool sawValid = false;
    const Result<void> read = readSoap(xml, kService, true, [&](QXmlStreamReader& r) -> Result<void> {
        const QStringView name = r.name();
        if (name == QLatin1String("valid")) {
            sawValid = true;
            a.valid = r.readElementText().trimmed() == QLatin1String("true");
        } else if (name == QLatin1String("name")) {
            a.name = r.readElementText().simplified().left(200);
        } else if (name == QLatin1String("address")) {
            QStringList lines = r.readElementText().split(u'\n');
            for (QString& l : lines)
                l = l.simplified();
            lines.removeAll(QString());
            a.address = lines.join(QStringLiteral(", ")).left(300);
        }
        return Result<void>::ok();
    });
    if (!read) {
        QString message = read.error();
        const QString marker = QStringLiteral("odpověděla chybou: ");
        if (const qsizetype at = message.indexOf(marker); at >= 0)
            message = message.left(at + marker.size()) + faultText(message.mid(at + marker.size()));
        return Result<ViesAnswer>::fail(message, read.kind());
    }
    if (!sawValid)
        return Result<ViesAnswer>::fail(
            QStringLiteral("%1 poslala odpověď, které program nerozumí.").arg(kService));
    if (a.name == QLatin1String("---"))
        a.name.clear();
    if (a.address == QLatin1String("---"))
        a.address.clear();
    return Result<ViesAnswer>::ok(a);
}

Result<ViesAnswer> askVies(const VatServiceSettings& settings, const EuVatNumber& number) {
    HttpFetchOptions options;
    options.userAgent = QStringLiteral("dorva");
    options.caFile = settings.caFile;
    options.maxBytes = 1024 * 1024;
    options.timeoutSeconds = settings.timeoutSeconds;
    const HttpPostResult answer =
        httpPost(settings.url, viesRequest(number), "text/xml; charset=utf-8", {"SOAPAction: \"\""}, options);
    if (answer.failure == HttpFetchResult::Failure::NotHttps)
        return Result<ViesAnswer>::fail(QStringLiteral("Adresa služby VIES musí začínat https://."));
    if (!answer.ok())
        return Result<ViesAnswer>::fail(answer.timedOut ? QStringLiteral("Služba VIES neodpověděla včas.")
                                                        : QStringLiteral("Služba VIES není dostupná."),
                                        Failure::Io);
    const Result<ViesAnswer> parsed = parseViesAnswer(answer.body);
    if (!parsed && answer.status != 200 && parsed.kind() != Failure::Refused)
        return Result<ViesAnswer>::fail(
            QStringLiteral("Služba VIES odpověděla chybou (HTTP %1).").arg(answer.status), Failure::Refused);
    return parsed;
}
