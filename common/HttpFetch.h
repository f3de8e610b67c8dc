#pragma once

#include <QString>

// Settings of one HTTP(S) GET.
struct HttpFetchOptions {
    QString userAgent;
    // Optional extra CA bundle (PEM) trusted besides the system certificates,
    // for a deployment's own TLS proxy or for tests. Empty = system bundle only.
    QString caFile;
    // Only an answer with status 200 counts as success; any other status (an error page, an
    // empty 204, a redirect left unfollowed) fails the fetch and its body is not kept.
    bool only200 = false;
};

// Fetches url with a GET (certificate and host name verified, no cached answer,
// proxy from the environment: https_proxy, http_proxy, no_proxy) and stores the
// body in path. Redirects are followed to HTTPS addresses only. Any HTTP status counts as success and its
// body is saved, unless options.only200. Returns false when the URL could not be opened or the transfer
// broke off; the body is written to a temporary file beside path and renamed only on success, so after a
// failure path is exactly as it was before (absent or untouched).
bool httpFetchToFile(const QString& url, const QString& path, const HttpFetchOptions& options);
