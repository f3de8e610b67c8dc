#include "common/HttpFetch.h"

#include "common/CurlLibrary.h"
#include "common/SecureUrl.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QSaveFile>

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
    const HttpFetchOptions* options = nullptr;
    qint64 written = 0;
    bool failed = false;
    bool tooLarge = false;
    bool stopped = false;
};

// Copies the received data into the file in blocks of 1024 bytes, feeding the digest; a body
// that grows past the limit is broken off before its excess is written.
size_t writeBody(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const qint64 total = qint64(size) * qint64(count);
    const qint64 limit = sink->options->maxBytes;
    if (limit > 0 && total > limit - sink->written) {
        sink->tooLarge = true;
        return 0; // makes curl abort with CURLE_WRITE_ERROR
    }
    qint64 done = 0;
    while (done < total) {
        const qint64 block = qMin(kBlockSize, total - done);
        if (sink->file->write(data + done, block) != block) {
            sink->failed = true;
            return 0;
        }
        done += block;
    }
    if (sink->options->digest)
        sink->options->digest->addData(QByteArrayView(data, total));
    sink->written += total;
    return size_t(total);
}

int reportProgress(void* user, curl_off_t total, curl_off_t received, curl_off_t, curl_off_t) {
    auto* sink = static_cast<Sink*>(user);
    if (sink->options->progress(qint64(received), qint64(total)))
        return 0;
    sink->stopped = true;
    return 1; // makes curl abort with CURLE_ABORTED_BY_CALLBACK
}

struct MemorySink {
    QByteArray data;
    qint64 limit = 0;
    bool tooLarge = false;
};

size_t keepBody(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<MemorySink*>(user);
    const qint64 total = qint64(size) * qint64(count);
    if (sink->limit > 0 && total > sink->limit - sink->data.size()) {
        sink->tooLarge = true;
        return 0;
    }
    sink->data.append(data, total);
    return size_t(total);
}

// One request's handle with the settings both transfers share: HTTPS only, the peer and its
// name verified (against an extra CA bundle when one is given), the header lines, compressed
// answers accepted, and the connect, stall and overall time-outs and the size limit.
class Transfer {
public:
    Transfer(const CurlLibrary* lib, const QString& url, const HttpFetchOptions& options)
        : lib_(lib), curl_(lib->easyInit(), CurlDeleter{lib}), headers_(nullptr, SlistDeleter{lib}),
          url_(url.toUtf8()), agent_(options.userAgent.toUtf8()), caFile_(options.caFile.toLocal8Bit()) {}

    CURL* handle() const { return curl_.get(); }

    // False when the handle or a header line could not be made.
    bool prepare(const QList<QByteArray>& headerLines, const HttpFetchOptions& options) {
        CURL* h = curl_.get();
        if (!h)
            return false;
        for (const QByteArray& line : headerLines) {
            curl_slist* list = lib_->slistAppend(headers_.get(), line.constData());
            if (!list)
                return false;
            headers_.release();
            headers_.reset(list);
        }
        lib_->easySetopt(h, CURLOPT_URL, url_.constData());
        lib_->easySetopt(h, CURLOPT_NOSIGNAL, 1L);
        lib_->easySetopt(h, CURLOPT_PROTOCOLS_STR, "https");
        lib_->easySetopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
        lib_->easySetopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!caFile_.isEmpty())
            lib_->easySetopt(h, CURLOPT_CAINFO, caFile_.constData());
        if (!agent_.isEmpty())
            lib_->easySetopt(h, CURLOPT_USERAGENT, agent_.constData());
        lib_->easySetopt(h, CURLOPT_HTTPHEADER, headers_.get());
        lib_->easySetopt(h, CURLOPT_ACCEPT_ENCODING, "");
        lib_->easySetopt(h, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
        lib_->easySetopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
        lib_->easySetopt(h, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
        if (options.timeoutSeconds > 0)
            lib_->easySetopt(h, CURLOPT_TIMEOUT, options.timeoutSeconds);
        // A body announced longer than the limit is refused before any of it arrives.
        if (options.maxBytes > 0)
            lib_->easySetopt(h, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(options.maxBytes));
        return true;
    }

private:
    const CurlLibrary* lib_;
    std::unique_ptr<CURL, CurlDeleter> curl_;
    std::unique_ptr<curl_slist, SlistDeleter> headers_;
    QByteArray url_;
    QByteArray agent_;
    QByteArray caFile_;
};

} // namespace

HttpPostResult httpPost(const QString& url, const QByteArray& body, const QByteArray& contentType,
                        const QList<QByteArray>& extraHeaders, const HttpFetchOptions& options) {
    using Failure = HttpFetchResult::Failure;
    HttpPostResult result;
    if (!isHttpsUrl(url)) {
        result.failure = Failure::NotHttps;
        return result;
    }
    const CurlLibrary* lib = CurlLibrary::get();
    if (!lib)
        return result;
    QList<QByteArray> lines{"Content-Type: " + contentType, "Cache-Control: no-cache", "Expect:"};
    lines += extraHeaders;
    Transfer transfer(lib, url, options);
    if (!transfer.prepare(lines, options))
        return result;
    MemorySink sink{{}, options.maxBytes, false};

    CURL* h = transfer.handle();
    lib->easySetopt(h, CURLOPT_POST, 1L);
    lib->easySetopt(h, CURLOPT_POSTFIELDS, body.constData());
    lib->easySetopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    lib->easySetopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    lib->easySetopt(h, CURLOPT_WRITEFUNCTION, &keepBody);
    lib->easySetopt(h, CURLOPT_WRITEDATA, &sink);

    const CURLcode rc = lib->easyPerform(h);
    if (rc != CURLE_OK) {
        result.timedOut = rc == CURLE_OPERATION_TIMEDOUT;
        result.failure =
            (sink.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) ? Failure::TooLarge : Failure::Failed;
        return result;
    }
    lib->easyGetinfo(h, CURLINFO_RESPONSE_CODE, &result.status);
    if (options.only200 && result.status != 200)
        return result;
    result.body = std::move(sink.data);
    result.failure = Failure::None;
    return result;
}

HttpFetchResult httpFetch(const QString& url, const QString& path, const HttpFetchOptions& options) {
    using Failure = HttpFetchResult::Failure;
    const auto failed = [](Failure f) { return HttpFetchResult{f, 0}; };
    if (!isHttpsUrl(url))
        return failed(Failure::NotHttps);
    const CurlLibrary* lib = CurlLibrary::get();
    if (!lib)
        return failed(Failure::Failed);
    Transfer transfer(lib, url, options);
    if (!transfer.prepare({"Cache-Control: no-cache", "Pragma: no-cache"}, options))
        return failed(Failure::Failed);

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failed(Failure::Failed);
    Sink sink{&file, &options};

    CURL* h = transfer.handle();
    lib->easySetopt(h, CURLOPT_HTTPGET, 1L);
    // Redirects are followed to HTTPS only (curl compares the scheme of a Location without
    // regard to case), so a secure address is never left for plain HTTP.
    lib->easySetopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    lib->easySetopt(h, CURLOPT_MAXREDIRS, 10L);
    lib->easySetopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    lib->easySetopt(h, CURLOPT_WRITEFUNCTION, &writeBody);
    lib->easySetopt(h, CURLOPT_WRITEDATA, &sink);
    if (options.progress) {
        lib->easySetopt(h, CURLOPT_XFERINFOFUNCTION, &reportProgress);
        lib->easySetopt(h, CURLOPT_XFERINFODATA, &sink);
        lib->easySetopt(h, CURLOPT_NOPROGRESS, 0L);
    }

    const CURLcode rc = lib->easyPerform(h);
    // QSaveFile removes its temporary file when writing is cancelled.
    if (rc != CURLE_OK || sink.failed || sink.tooLarge || sink.stopped) {
        file.cancelWriting();
        if (sink.tooLarge || rc == CURLE_FILESIZE_EXCEEDED)
            return failed(Failure::TooLarge);
        return failed(sink.stopped ? Failure::Stopped : Failure::Failed);
    }
    long status = 0;
    if (options.only200 &&
        (lib->easyGetinfo(h, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status != 200)) {
        file.cancelWriting();
        return failed(Failure::Failed);
    }
    if (!file.commit())
        return failed(Failure::Failed);
    return {Failure::None, sink.written};
}

bool httpFetchToFile(const QString& url, const QString& path, const HttpFetchOptions& options) {
    return httpFetch(url, path, options).ok();
}
