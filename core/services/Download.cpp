#include "core/services/Download.h"

#include "common/HttpFetch.h"

bool downloadToFile(const QString& url, const QString& path, const QString& caFile) {
    HttpFetchOptions options;
    options.userAgent = QStringLiteral("Vantul");
    options.caFile = caFile.isEmpty() ? qEnvironmentVariable("DORVA_CA_FILE") : caFile;
    return httpFetchToFile(url, path, options);
}
