#include "common/SecureUrl.h"

#include <QUrl>

bool isHttpsUrl(const QString& url) {
    const QString text = url.trimmed();
    if (!text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return false;
    const QUrl parsed(text, QUrl::StrictMode);
    return parsed.isValid() && parsed.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
           !parsed.host().isEmpty();
}

Result<void> requireHttps(const QString& url, const QString& what, const QString& where) {
    if (isHttpsUrl(url))
        return Result<void>::ok();
    return Result<void>::fail(QStringLiteral("%1 musí začínat https:// (%2).").arg(what, where));
}
