#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

class QCryptographicHash;

// Settings of one HTTPS GET.
struct HttpFetchOptions {
    QString userAgent;
    // Optional extra CA bundle (PEM) trusted besides the system certificates,
    // for a deployment's own TLS proxy or for tests. Empty = system bundle only.
    QString caFile;
    // Only an answer with status 200 counts as success; any other status (an error page, an
    // empty 204, a redirect left unfollowed) fails the fetch and its body is not kept.
    bool only200 = false;
    // The most bytes the body may have, 0 for no limit. A longer body, by the length the server
    // announces or as it arrives, breaks the transfer off at once and nothing is kept.
    qint64 maxBytes = 0;
    // Fed with every byte of the body as it is written (a digest computed while streaming).
    QCryptographicHash* digest = nullptr;
    // Called while the transfer runs (at least about once a second, and as data arrives) with the
    // bytes received so far and the announced total (0 while unknown); returning false stops it.
    std::function<bool(qint64 received, qint64 total)> progress = {};
    // The most seconds the whole exchange may take, 0 for no limit beyond the stall rule: a web
    // service asked while the user waits gives up after this time.
    long timeoutSeconds = 0;
};

struct HttpFetchResult {
    enum class Failure {
        None,
        NotHttps, // the address is no https:// address: nothing was sent
        TooLarge, // the body is longer than maxBytes
        Stopped,  // the progress callback stopped it
        Failed,   // not reached, refused, broken off, not status 200 where required, not written
    };
    Failure failure = Failure::Failed;
    qint64 bytes = 0; // the body's length when it was kept
    bool ok() const { return failure == Failure::None; }
};

// Fetches url with a GET (HTTPS only, certificate and host name verified, no cached answer,
// proxy from the environment: https_proxy, no_proxy) and streams the body into path. Redirects
// are followed to HTTPS addresses only. Any HTTP status counts as success and its body is saved,
// unless options.only200. The body is written to a temporary file beside path and renamed only on
// success, so after a failure path is exactly as it was before (absent or untouched) and no
// temporary file is left.
HttpFetchResult httpFetch(const QString& url, const QString& path, const HttpFetchOptions& options);

// The same, answering only whether it succeeded.
bool httpFetchToFile(const QString& url, const QString& path, const HttpFetchOptions& options);

// Answer of an HTTPS POST, kept in memory.
struct HttpPostResult {
    HttpFetchResult::Failure failure = HttpFetchResult::Failure::Failed;
    bool timedOut = false; // failed because options.timeoutSeconds passed
    long status = 0;       // the HTTP status when an answer came
    QByteArray body;       // the answer's body (any status), at most options.maxBytes
    bool ok() const { return failure == HttpFetchResult::Failure::None; }
};

// Sends body with a POST (same rules as httpFetch: HTTPS only, verified certificate, proxy from
// the environment, no redirects followed) with the given Content-Type and extra header lines
// ("SOAPAction: x"), and keeps the answer in memory. Any status counts as an answer unless
// options.only200; options.digest and options.progress are not used.
HttpPostResult httpPost(const QString& url, const QByteArray& body, const QByteArray& contentType,
                        const QList<QByteArray>& headers, const HttpFetchOptions& options);
