#include "payments/RepoRateFetch.h"

#include "common/HttpFetch.h"
#include "common/IniFile.h"
#include "common/SecureUrl.h"
#include "payments/ReminderStore.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

const QString kSection = QStringLiteral("Upominky");

Result<void> requireHttpsRepo(const QString& url) {
    return requireHttps(url, QStringLiteral("Adresa repo sazeb ČNB"),
                        QStringLiteral("dorva.ini, oddíl Upominky, klíč RepoURL"));
}

QDate parseDate(const QString& text) {
    static const QRegularExpression compact(QStringLiteral("^\\d{8}$"));
    if (compact.match(text).hasMatch())
        return QDate::fromString(text, QStringLiteral("yyyyMMdd"));
    return QDate::fromString(text, QStringLiteral("d.M.yyyy"));
}

} // namespace

Result<std::vector<RepoRate>> parseRepoHistory(const QByteArray& text) {
    const auto refused = [](int line, const QString& why) {
        return Result<std::vector<RepoRate>>::fail(
            QStringLiteral("Soubor repo sazeb ČNB nemá očekávaný tvar (řádek %1: %2).").arg(line).arg(why));
    };
    const QStringList lines = QString::fromUtf8(text).split(u'\n');
    std::vector<RepoRate> rates;
    static const QRegularExpression number(QStringLiteral("^\\d{1,3}(?:[,.]\\d{1,4})?$"));
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        const QStringList f = line.split(u'|');
        const QDate from = f.size() == 2 ? parseDate(f[0].trimmed()) : QDate();
        if (!from.isValid()) {
            if (rates.empty() && i == 0)
                continue; // the header
            return refused(i + 1, QStringLiteral("očekáváno datum a sazba oddělené znakem |"));
        }
        const QString r = f[1].trimmed();
        const std::optional<Money> rate = number.match(r).hasMatch() ? Money::parse(r) : std::nullopt;
        if (!rate || *rate > Money::fromWhole(100))
            return refused(i + 1, QStringLiteral("sazba není číslo od 0 do 100"));
        rates.push_back({from, *rate});
    }
    if (rates.empty())
        return Result<std::vector<RepoRate>>::fail(
            QStringLiteral("Soubor repo sazeb ČNB neobsahuje žádnou sazbu."));
    return Result<std::vector<RepoRate>>::ok(rates);
}

Result<RepoRateSource> RepoRateSource::fromIni(const QString& programFolder) {
    const IniFile ini(programFolder + QStringLiteral("dorva.ini"));
    RepoRateSource s;
    s.url = ini.readString(kSection, QStringLiteral("RepoURL")).trimmed();
    if (s.url.isEmpty())
        return Result<RepoRateSource>::fail(QStringLiteral(
            "Adresa repo sazeb ČNB není nastavena (dorva.ini, oddíl Upominky, klíč RepoURL)."));
    if (const Result<void> secure = requireHttpsRepo(s.url); !secure)
        return Result<RepoRateSource>::fail(secure.error());
    const QString ca = ini.readString(kSection, QStringLiteral("RepoCAFile")).trimmed();
    if (!ca.isEmpty())
        s.caFile = QDir::isAbsolutePath(ca) ? ca : QDir(programFolder).filePath(ca);
    return Result<RepoRateSource>::ok(s);
}

Result<int> fetchRepoRates(const RepoRateSource& source, ReminderStore& store) {
    if (const Result<void> secure = requireHttpsRepo(source.url); !secure)
        return Result<int>::fail(secure.error());
    const QString failed =
        QStringLiteral("Repo sazby ČNB se nepodařilo stáhnout; tabulka zůstává beze změny.");
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("repo.txt"));
    if (!dir.isValid() || !httpFetchToFile(source.url, file, {QStringLiteral("dorva"), source.caFile, true}))
        return Result<int>::fail(failed);
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return Result<int>::fail(failed);
    const Result<std::vector<RepoRate>> parsed = parseRepoHistory(f.readAll());
    if (!parsed)
        return Result<int>::fail(parsed.error() + QStringLiteral(" Tabulka zůstává beze změny."));
    const std::vector<RepoRate> held = store.repoRates();
    std::vector<RepoRate> changed;
    for (const RepoRate& r : *parsed)
        if (std::none_of(held.begin(), held.end(),
                         [&](const RepoRate& h) { return h.validFrom == r.validFrom && h.rate == r.rate; }))
            changed.push_back(r);
    store.saveRepoRates(changed);
    return Result<int>::ok(int(changed.size()));
}
