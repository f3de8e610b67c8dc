#pragma once
#include "common/Result.h"

#include <QDate>
#include <QList>
#include <QString>

// One line of the Czech National Bank's daily fixing: "country|currency|amount|code|rate".
struct CnbRate {
    QString country;
    QString currency;
    int amount = 1;  // units the rate is quoted for (100 for HUF, ...)
    QString code;    // ISO code, "EUR"
    QString rate;    // rate of `amount` units in CZK, decimal text with "."
    QString perUnit; // rate of one unit in CZK, exact decimal text with "." (at most 6 places)
};

// The fixing of one day as the bank publishes it in its text file: a date line
// ("21.12.2026 #245"), a header line, then one line per currency with a decimal comma.
struct CnbFixing {
    QDate date;
    QList<CnbRate> rates;
    // The line of a currency; nullptr when the fixing has none.
    const CnbRate* find(const QString& code) const;
};

// Reads the bank's text; a file that does not follow the format is refused with a Czech message.
Result<CnbFixing> parseCnbFixing(const QByteArray& text);

// The address of the fixing for a date: the configured address with "date=dd.MM.yyyy" added to
// its query.
QString cnbFixingUrl(const QString& baseUrl, QDate date);

// Where the fixing is fetched from: dorva.ini, section Kurzy, keys URL and CAFile (an extra CA
// bundle, relative to the program folder when not absolute). An address that is not https:// is
// refused as it is read.
struct CnbSource {
    QString url;
    QString caFile;
    static Result<CnbSource> fromIni(const QString& programFolder);
};

// Fetches the fixing for `date` over HTTPS and returns the rate of one unit of `code` in CZK
// as decimal text, or the Czech reason why there is none (no address, an address that is not
// https://, the fetch failed, the file is not a fixing, the currency is missing).
Result<QString> fetchCnbRate(const CnbSource& source, QDate date, const QString& code);
// The same from the settings of dorva.ini in the program folder.
Result<QString> fetchCnbRate(const QString& programFolder, QDate date, const QString& code);
