#include "partners/VatRegister.h"

#include "common/HttpFetch.h"
#include "common/IniFile.h"
#include "common/SecureUrl.h"
#include "partners/SoapXml.h"

#include <QDir>
#include <QRegularExpression>

namespace {

const QString kService = QStringLiteral("Registr plátců DPH");
constexpr int kDicsPerRequest = 100;

// "prefix-number/bank" with prefix and number stripped of leading zeros; empty for a text that
// is no Czech account.
QString czechAccountKey(const QString& text) {
    static const QRegularExpression re(QStringLiteral("^(?:(\\d{1,6})-)?(\\d{1,10})/(\\d{4})$"));
    const QRegularExpressionMatch m = re.match(QString(text).remove(u' '));
    if (!m.hasMatch())
        return {};
    const auto strip = [](QString s) {
        while (s.startsWith(u'0'))
            s.remove(0, 1);
        return s;
    };
    return strip(m.captured(1)) + u'-' + strip(m.captured(2)) + u'/' + m.captured(3);
}

// The Czech account a Czech IBAN encodes (CZkk bbbb pppppp nnnnnnnnnn).
QString czechAccountOfIban(const QString& iban) {
    const QString s = iban.toUpper().remove(u' ');
    static const QRegularExpression re(QStringLiteral("^CZ\\d{22}$"));
    if (!re.match(s).hasMatch())
        return {};
    return czechAccountKey(s.mid(8, 6) + u'-' + s.mid(14, 10) + u'/' + s.mid(4, 4));
}

QString ibanKey(const QString& text) {
    return text.toUpper().remove(u' ');
}

} // namespace

VatServiceSettings VatServiceSettings::vatRegisterDefaults() {
    VatServiceSettings s;
    s.url = QStringLiteral("https://adisrws.mfcr.cz/adistc/axis2/services/rozhraniCRPDPH.rozhraniCRPDPHSOAP");
    return s;
}

VatServiceSettings VatServiceSettings::viesDefaults() {
    VatServiceSettings s;
    s.url = QStringLiteral("https://ec.europa.eu/taxation_customs/vies/services/checkVatService");
    return s;
}

Result<VatServiceSettings> VatServiceSettings::fromIni(const QString& programFolder, const QString& section) {
    const bool vies = section == QLatin1String("VIES");
    VatServiceSettings s = vies ? viesDefaults() : vatRegisterDefaults();
    const IniFile ini(programFolder + QStringLiteral("dorva.ini"));
    const QString url = ini.readString(section, QStringLiteral("URL")).trimmed();
    if (!url.isEmpty())
        s.url = url;
    if (const Result<void> secure = requireHttps(
            s.url, vies ? QStringLiteral("Adresa služby VIES") : QStringLiteral("Adresa registru plátců DPH"),
            QStringLiteral("dorva.ini, oddíl %1, klíč URL").arg(section));
        !secure)
        return Result<VatServiceSettings>::fail(secure.error());
    QString ca = ini.readString(section, QStringLiteral("CAFile")).trimmed();
    if (ca.isEmpty())
        ca = qEnvironmentVariable("DORVA_CA_FILE").trimmed();
    if (!ca.isEmpty())
        s.caFile = QDir::isAbsolutePath(ca) ? ca : QDir(programFolder).filePath(ca);
    const int timeout = ini.readInteger(section, QStringLiteral("Timeout"), 10);
    s.timeoutSeconds = timeout >= 1 && timeout <= 300 ? timeout : 10;
    if (!vies) {
        const QString limit = ini.readString(section, QStringLiteral("Limit")).trimmed().remove(u' ');
        bool ok = false;
        const qint64 value = limit.toLongLong(&ok);
        if (ok && value >= 0)
            s.limitCzk = value;
    }
    return Result<VatServiceSettings>::ok(s);
}

QString normalizedCzechDic(const QString& text) {
    QString s = text.trimmed().remove(u' ').toUpper();
    static const QRegularExpression re(QStringLiteral("^CZ\\d{8,10}$"));
    return re.match(s).hasMatch() ? s : QString();
}

QByteArray vatRegisterRequest(const QStringList& dics) {
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                     "xmlns:roz=\"http://adis.mfcr.cz/rozhraniCRPDPH/\">"
                     "<soapenv:Body><roz:StatusNespolehlivyPlatceRozsirenyRequest>";
    for (const QString& dic : dics) {
        // Only the digits go out: the normalized form has nothing else after "CZ".
        const QString digits = normalizedCzechDic(dic).mid(2);
        if (!digits.isEmpty())
            xml += "<roz:dic>" + digits.toLatin1() + "</roz:dic>";
    }
    xml += "</roz:StatusNespolehlivyPlatceRozsirenyRequest></soapenv:Body></soapenv:Envelope>";
    return xml;
}

Result<QList<VatPayerStatus>> parseVatRegisterAnswer(const QByteArray& xml) {
    QList<VatPayerStatus> payers;
    bool sawStatus = false;
    const Result<void> read = readSoap(xml, kService, false, [&](QXmlStreamReader& r) -> Result<void> {
        const QStringView name = r.name();
        const QXmlStreamAttributes a = r.attributes();
        if (name == QLatin1String("status") && a.hasAttribute(QStringLiteral("statusCode"))) {
            sawStatus = true;
            if (a.value(QStringLiteral("statusCode")) != QLatin1String("0"))
                return Result<void>::fail(QStringLiteral("%1 odpověděl chybou: %2 (kód %3)")
                                              .arg(kService,
                                                   a.value(QStringLiteral("statusText")).toString().left(200),
                                                   a.value(QStringLiteral("statusCode")).toString().left(10)),
                                          Failure::Refused);
        } else if (name == QLatin1String("statusPlatceDPH")) {
            VatPayerStatus p;
            p.dic = normalizedCzechDic(QStringLiteral("CZ") + a.value(QStringLiteral("dic")).toString());
            p.status = a.value(QStringLiteral("nespolehlivyPlatce")).toString().trimmed().toUpper();
            if (p.dic.isEmpty() || (p.status != QLatin1String("ANO") && p.status != QLatin1String("NE") &&
                                    p.status != QLatin1String("NENALEZEN")))
                return Result<void>::fail(
                    QStringLiteral("%1 poslal odpověď, které program nerozumí.").arg(kService));
            payers << p;
        } else if (name == QLatin1String("standardniUcet") && !payers.isEmpty()) {
            const QString prefix = a.value(QStringLiteral("predcisli")).toString().trimmed();
            const QString number = a.value(QStringLiteral("cislo")).toString().trimmed();
            const QString bank = a.value(QStringLiteral("kodBanky")).toString().trimmed();
            if (!number.isEmpty())
                payers.last().accounts
                    << (prefix.isEmpty() ? QString() : prefix + u'-') + number + u'/' + bank;
        } else if (name == QLatin1String("nestandardniUcet") && !payers.isEmpty()) {
            const QString number = a.value(QStringLiteral("cislo")).toString().trimmed();
            if (!number.isEmpty())
                payers.last().accounts << number.left(40);
        }
        return Result<void>::ok();
    });
    if (!read)
        return Result<QList<VatPayerStatus>>::fail(read);
    if (!sawStatus)
        return Result<QList<VatPayerStatus>>::fail(
            QStringLiteral("%1 poslal odpověď, které program nerozumí.").arg(kService));
    return Result<QList<VatPayerStatus>>::ok(payers);
}

Result<QList<VatPayerStatus>> askVatRegister(const VatServiceSettings& settings, const QStringList& dics) {
    QList<VatPayerStatus> all;
    HttpFetchOptions options;
    options.userAgent = QStringLiteral("dorva");
    options.caFile = settings.caFile;
    options.maxBytes = 16 * 1024 * 1024;
    options.timeoutSeconds = settings.timeoutSeconds;
    for (qsizetype i = 0; i < dics.size(); i += kDicsPerRequest) {
        const HttpPostResult answer = httpPost(
            settings.url, vatRegisterRequest(dics.mid(i, kDicsPerRequest)), "text/xml; charset=utf-8",
            {"SOAPAction: \"getStatusNespolehlivyPlatceRozsireny\""}, options);
        if (answer.failure == HttpFetchResult::Failure::NotHttps)
            return Result<QList<VatPayerStatus>>::fail(
                QStringLiteral("Adresa registru plátců DPH musí začínat https://."));
        if (!answer.ok())
            return Result<QList<VatPayerStatus>>::fail(
                answer.timedOut ? QStringLiteral("%1 neodpověděl včas.").arg(kService)
                                : QStringLiteral("%1 není dostupný.").arg(kService),
                Failure::Io);
        const Result<QList<VatPayerStatus>> parsed = parseVatRegisterAnswer(answer.body);
        if (!parsed) {
            // A SOAP fault comes with status 500 and says why; other error pages do not.
            if (answer.status != 200 && parsed.kind() != Failure::Refused)
                return Result<QList<VatPayerStatus>>::fail(
                    QStringLiteral("%1 odpověděl chybou (HTTP %2).").arg(kService).arg(answer.status),
                    Failure::Refused);
            return parsed;
        }
        all += *parsed;
    }
    return Result<QList<VatPayerStatus>>::ok(all);
}

bool isPublishedAccount(const QString& account, const QString& iban, const QStringList& published) {
    QStringList keys;
    if (const QString k = czechAccountKey(account); !k.isEmpty())
        keys << k;
    if (const QString k = czechAccountOfIban(iban); !k.isEmpty())
        keys << k;
    const QString ibanText = ibanKey(iban);
    for (const QString& p : published) {
        const QString k = czechAccountKey(p);
        if (!k.isEmpty() && keys.contains(k))
            return true;
        const QString pk = ibanKey(p);
        if (!ibanText.isEmpty() && pk == ibanText)
            return true;
        if (const QString ik = czechAccountOfIban(pk); !ik.isEmpty() && keys.contains(ik))
            return true;
    }
    return false;
}
