#include "common/HttpFetch.h"

#include <QByteArray>
#include <QSaveFile>

#include "common/CurlLibrary.h"

#include <memory>

namespace {

constexpr qint64 kBlockSize = 1024;
// A server that accepts the connection but never answers must not hang the
// caller forever: give up on connecting after 30 s and on a stalled transfer
// (under one byte per second) after 60 s.
constexpr long kConnectTimeoutSeconds = 30;
constexpr long kStallSeconds = 60;

struct CurlDeleter {
    const CurlLibrary* curl;
    void operator()(CURL* handle) const { curl->easyCleanup(handle); }
};
struct SlistDeleter {
    const CurlLibrary* curl;
    void operator()(curl_slist* list) const { curl->slistFreeAll(list); }
};

struct Sink {
    QSaveFile* file = nullptr;
    bool failed = false;
};

// Copies the received data into the file in blocks of 1024 bytes.
size_t writeBody(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const qint64 total = qint64(size) * qint64(count);
    qint64 done = 0;
    while (done < total) {
        const qint64 block = qMin(kBlockSize, total - done);
        if (sink->file->write(data + done, block) != block) {
            sink->failed = true;
            return 0; // makes curl abort with CURLE_WRITE_ERROR
        }
        done += block;
    }
    return size_t(total);
}

} // namespace

bool httpFetchToFile(const QString& url, const QString& path, const HttpFetchOptions& options) {
    const CurlLibrary* lib = CurlLibrary::get();
    if (!lib)
        return false;
    std::unique_ptr<CURL, CurlDeleter> curl(lib->easyInit(), CurlDeleter{lib});
    if (!curl)
        return false;

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    Sink sink{&file, false};

    const QByteArray urlBytes = url.toUtf8();
    const QByteArray agent = options.userAgent.toUtf8();
    const QByteArray caFile = options.caFile.toLocal8Bit();

    std::unique_ptr<curl_slist, SlistDeleter> headers(nullptr, SlistDeleter{lib});
    {
        curl_slist* list = lib->slistAppend(nullptr, "Cache-Control: no-cache");
        if (list) {
            headers.reset(list);
            list = lib->slistAppend(list, "Pragma: no-cache");
        }
        if (!list)
            return false;
    }

    CURL* h = curl.get();
    lib->easySetopt(h, CURLOPT_URL, urlBytes.constData());
    lib->easySetopt(h, CURLOPT_HTTPGET, 1L);
    lib->easySetopt(h, CURLOPT_NOSIGNAL, 1L);
    lib->easySetopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed to HTTPS only (curl compares the scheme of a Location without
    // regard to case), so a secure address is never left for plain HTTP.
    lib->easySetopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    lib->easySetopt(h, CURLOPT_MAXREDIRS, 10L);
    lib->easySetopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    lib->easySetopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    lib->easySetopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty())
        lib->easySetopt(h, CURLOPT_CAINFO, caFile.constData());
    if (!agent.isEmpty())
        lib->easySetopt(h, CURLOPT_USERAGENT, agent.constData());
    lib->easySetopt(h, CURLOPT_HTTPHEADER, headers.get());
    lib->easySetopt(h, CURLOPT_ACCEPT_ENCODING, "");
    lib->easySetopt(h, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    lib->easySetopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    lib->easySetopt(h, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
    lib->easySetopt(h, CURLOPT_WRITEFUNCTION, &writeBody);
    lib->easySetopt(h, CURLOPT_WRITEDATA, &sink);

    const CURLcode rc = lib->easyPerform(h);
    if (rc != CURLE_OK || sink.failed) {
        file.cancelWriting();
        return false;
    }
    long status = 0;
    if (options.only200 &&
        (lib->easyGetinfo(h, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status != 200)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
