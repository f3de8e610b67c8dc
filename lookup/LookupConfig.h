#pragma once
#include "common/Result.h"

#include <QString>

// Where the tool finds the two registers: "mi_ravo.ini" beside the tool, section
// "Servery", keys "ARES" and "ISIR" (base URL: scheme, host, optional port) and
// "CAFile" (an extra CA bundle; a relative path is taken from the program folder).
struct LookupConfig {
    QString aresBase = QStringLiteral("https://ares.gov.cz");
    QString isirBase = QStringLiteral("https://isir.justice.cz");
    QString caFile;

    // A missing file or key, or an empty value, keeps the default; an address that is not
    // https:// is refused with a Czech message.
    static Result<LookupConfig> fromIni(const QString& iniPath, const QString& programFolder);
    // Ok when both addresses are https://, else the Czech refusal naming the key.
    Result<void> checkAddresses() const;
};

// The three request URLs. The IČO is percent-encoded (every character but letters
// and digits), so that it can only ever be a value, never a path or a query part.
QString isirSearchUrl(const QString& base, const QString& ico);
QString aresCompanyUrl(const QString& base, const QString& ico);
QString aresRegisterUrl(const QString& base, const QString& ico);
