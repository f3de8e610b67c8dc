#include "invoicing/CnbRates.h"

#include "common/HttpFetch.h"
#include "common/IniFile.h"
#include "common/SecureUrl.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>

namespace {

constexpr int kPerUnitDecimals = 6;

// Decimal text "25,125" (comma or point) as a whole number of 10^-decimals; nothing when it is not
// a plain non-negative decimal number.
bool decimalDigits(const QString& text, QString& digits, int& decimals) {
    static const QRegularExpression re(QStringLiteral("^(\\d+)(?:[,.](\\d+))?$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return false;
    digits = m.captured(1) + m.captured(2);
    decimals = int(m.capturedLength(2));
    return decimals <= kPerUnitDecimals && digits.size() <= 12;
}

// digits * 10^-decimals / amount, rounded half away from zero to six places, trailing zeros removed.
QString divided(const QString& digits, int decimals, int amount) {
    qint64 n = digits.toLongLong();
    for (int i = decimals; i < kPerUnitDecimals; ++i)
        n *= 10;
    qint64 q = n / amount;
    if (2 * (n % amount) >= amount)
        ++q;
    QString text = QString::number(q).rightJustified(kPerUnitDecimals + 1, u'0');
    text.insert(text.size() - kPerUnitDecimals, u'.');
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

Result<CnbFixing> refused(int line, const QString& why) {
    return Result<CnbFixing>::fail(
        QStringLiteral("Soubor kurzů ČNB nemá očekávaný tvar (řádek %1: %2).").arg(line).arg(why));
}

} // namespace

const CnbRate* CnbFixing::find(const QString& code) const {
    for (const CnbRate& r : rates)
        if (r.code.compare(code, Qt::CaseInsensitive) == 0)
            return &r;
    return nullptr;
}

Result<CnbFixing> parseCnbFixing(const QByteArray& text) {
    QStringList lines = QString::fromUtf8(text).split(u'\n');
    for (QString& l : lines)
        l = l.trimmed();
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.size() < 3)
        return refused(lines.size() + 1, QStringLiteral("chybí řádky s kurzy"));

    CnbFixing fixing;
    static const QRegularExpression dateLine(QStringLiteral("^(\\d{1,2}\\.\\d{1,2}\\.\\d{4})(\\s+#\\d+)?$"));
    const QRegularExpressionMatch dm = dateLine.match(lines[0]);
    if (dm.hasMatch())
        fixing.date = QDate::fromString(dm.captured(1), QStringLiteral("d.M.yyyy"));
    if (!fixing.date.isValid())
        return refused(1, QStringLiteral("chybí datum"));
    if (lines[1].split(u'|').size() != 5)
        return refused(2, QStringLiteral("chybí záhlaví"));

    static const QRegularExpression codeRe(QStringLiteral("^[A-Z]{3}$"));
    for (int i = 2; i < lines.size(); ++i) {
        const QStringList f = lines[i].split(u'|');
        if (f.size() != 5)
            return refused(i + 1, QStringLiteral("očekáváno pět polí"));
        CnbRate r;
        r.country = f[0].trimmed();
        r.currency = f[1].trimmed();
        r.code = f[3].trimmed();
        bool okAmount = false;
        r.amount = f[2].trimmed().toInt(&okAmount);
        if (!okAmount || r.amount <= 0 || r.amount > 1000000)
            return refused(i + 1, QStringLiteral("množství není kladné celé číslo"));
        if (!codeRe.match(r.code).hasMatch())
            return refused(i + 1, QStringLiteral("kód měny není tři velká písmena"));
        QString digits;
        int decimals = 0;
        if (!decimalDigits(f[4].trimmed(), digits, decimals) || digits.toLongLong() == 0)
            return refused(i + 1, QStringLiteral("kurz není kladné číslo"));
        r.rate = f[4].trimmed().replace(u',', u'.');
        r.perUnit = divided(digits, decimals, r.amount);
        fixing.rates << r;
    }
    return Result<CnbFixing>::ok(fixing);
}

QString cnbFixingUrl(const QString& baseUrl, QDate date) {
    QUrl url(baseUrl);
    QUrlQuery query(url);
    query.removeAllQueryItems(QStringLiteral("date"));
    query.addQueryItem(QStringLiteral("date"), date.toString(QStringLiteral("dd.MM.yyyy")));
    url.setQuery(query);
    return url.toString();
}

namespace {
Result<void> requireHttpsCnb(const QString& url) {
    return requireHttps(url, QStringLiteral("Adresa kurzů ČNB"),
                        QStringLiteral("dorva.ini, oddíl Kurzy, klíč URL"));
}
} // namespace

Result<CnbSource> CnbSource::fromIni(const QString& programFolder) {
    const IniFile ini(programFolder + QStringLiteral("dorva.ini"));
    CnbSource s;
    s.url = ini.readString(QStringLiteral("Kurzy"), QStringLiteral("URL")).trimmed();
    if (!s.url.isEmpty())
        if (const Result<void> secure = requireHttpsCnb(s.url); !secure)
            return Result<CnbSource>::fail(secure.error());
    const QString ca = ini.readString(QStringLiteral("Kurzy"), QStringLiteral("CAFile")).trimmed();
    if (!ca.isEmpty())
        s.caFile = QDir::isAbsolutePath(ca) ? ca : QDir(programFolder).filePath(ca);
    return Result<CnbSource>::ok(s);
}

Result<QString> fetchCnbRate(const QString& programFolder, QDate date, const QString& code) {
    const Result<CnbSource> source = CnbSource::fromIni(programFolder);
    if (!source)
        return Result<QString>::fail(source.error());
    return fetchCnbRate(*source, date, code);
}

Result<QString> fetchCnbRate(const CnbSource& source, QDate date, const QString& code) {
    if (source.url.isEmpty())
        return Result<QString>::fail(
            QStringLiteral("Adresa kurzů ČNB není nastavena (dorva.ini, oddíl Kurzy, klíč URL)."));
    if (const Result<void> secure = requireHttpsCnb(source.url); !secure)
        return Result<QString>::fail(secure.error());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("kurzy.txt"));
    // Only the bank's answer 200 is its fixing: an error page is refused even where its text
    // happens to read as one (a proxy's cached copy of another day, a test page).
    if (!dir.isValid() || !httpFetchToFile(cnbFixingUrl(source.url, date), file,
                                           {QStringLiteral("dorva"), source.caFile, true}))
        return Result<QString>::fail(
            QStringLiteral("Kurzy ČNB se nepodařilo stáhnout; kurz zůstává beze změny."));
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return Result<QString>::fail(
            QStringLiteral("Kurzy ČNB se nepodařilo stáhnout; kurz zůstává beze změny."));
    const Result<CnbFixing> fixing = parseCnbFixing(f.readAll());
    if (!fixing)
        return Result<QString>::fail(fixing.error() + QStringLiteral(" Kurz zůstává beze změny."));
    const CnbRate* rate = fixing->find(code);
    if (!rate)
        return Result<QString>::fail(
            QStringLiteral("Kurzy ČNB neobsahují měnu %1; kurz zůstává beze změny.").arg(code));
    return Result<QString>::ok(rate->perUnit);
}
