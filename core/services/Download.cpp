#include "core/services/Download.h"

HttpFetchOptions downloadOptions(const QString& caFile) {
    HttpFetchOptions options;
    options.userAgent = QStringLiteral("Vantul");
    options.caFile = caFile.isEmpty() ? qEnvironmentVariable("DORVA_CA_FILE") : caFile;
    return options;
}

bool downloadToFile(const QString& url, const QString& path, const QString& caFile) {
    return httpFetchToFile(url, path, downloadOptions(caFile));
}
