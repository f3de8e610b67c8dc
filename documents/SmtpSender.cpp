/*
 * Sends one message with attachments through libcurl over SMTP with TLS. send checks the account,
 * addresses and files first, then builds the envelope, headers and MIME parts and performs the
 * transfer; it reports an empty string for success and a text for the user otherwise. The header
 * helpers turn names and subjects into plain ASCII on one line. sendKeepingEventsProcessed runs
 * the same send on a worker thread while the calling thread goes on handling events.
 */
#include "documents/SmtpSender.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include "common/CurlLibrary.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>

namespace {

// One deleter for the three curl types, picked by overload. It carries the library pointer because
// the curl functions are reached through CurlLibrary, which must stay loaded while such a handle
// lives.
struct CurlFree {
    const CurlLibrary* curl;
    void operator()(CURL* h) const { curl->easyCleanup(h); }
    void operator()(curl_slist* l) const { curl->slistFreeAll(l); }
    void operator()(curl_mime* m) const { curl->mimeFree(m); }
};

// A line break in a name or subject would otherwise end the header and start a new one; each such
// character becomes one blank.
QString withoutControls(const QString& value) {
    QString s = value;
    for (QChar& ch : s)
        if (ch.category() == QChar::Other_Control || ch == QChar::LineSeparator ||
            ch == QChar::ParagraphSeparator)
            ch = u' ';
    return s;
}

bool plainAscii(const QString& s) {
    for (QChar ch : s)
        if (ch.unicode() < 0x20 || ch.unicode() > 0x7e)
            return false;
    return true;
}

// toLatin1 loses nothing only because send has passed the address through isPlainAddress before.
QByteArray bracketed(const QString& address) {
    return '<' + address.toLatin1() + '>';
}

} // namespace

// A narrow check rather than the full address grammar: "a@b" passes, while "Sklad <a@b>" fails on
// its blank and brackets.
bool SmtpSender::isPlainAddress(const QString& address) {
    if (address.isEmpty() || address.size() > 254 || !plainAscii(address))
        return false;
    for (QChar ch : address)
        if (QStringLiteral(" ,;<>\"()[]\\:").contains(ch))
            return false;
    const qsizetype at = address.indexOf(u'@');
    // Exactly one @, with at least one character on either side.
    return at > 0 && at == address.lastIndexOf(u'@') && at < address.size() - 1;
}

QByteArray SmtpSender::contentType(const QString& path) {
    // The e-invoice format names no content type of its own: its files go as XML.
    if (path.endsWith(QStringLiteral(".isdoc"), Qt::CaseInsensitive))
        return "application/xml";
    return "application/pdf";
}

QByteArray SmtpSender::encodeHeader(const QString& value) {
    const QString s = withoutControls(value);
    if (plainAscii(s))
        return s.toLatin1();
    // Encoded words of at most 75 characters: 45 bytes of UTF-8 give 60 of base64.
    QList<QByteArray> words;
    QByteArray chunk;
    for (qsizetype i = 0; i < s.size(); ++i) {
        // A surrogate pair is taken as one unit, so no character is split between two encoded
        // words and each word decodes on its own.
        const qsizetype len = s.at(i).isHighSurrogate() && i + 1 < s.size() ? 2 : 1;
        const QByteArray bytes = s.mid(i, len).toUtf8();
        i += len - 1;
        // With two-byte letters a word holds 22 of them, 44 bytes, because a 23rd would make 46.
        // The full 45 bytes give 60 base64 characters, 72 with the frame.
        if (chunk.size() + bytes.size() > 45) {
            words << "=?UTF-8?B?" + chunk.toBase64() + "?=";
            chunk.clear();
        }
        chunk += bytes;
    }
    if (!chunk.isEmpty())
        words << "=?UTF-8?B?" + chunk.toBase64() + "?=";
    // Decoders drop the blank between neighbouring encoded words, so it does not show up in the
    // text.
    return words.join(' ');
}

QByteArray SmtpSender::fromHeader(const QString& name, const QString& address) {
    const QString s = withoutControls(name).trimmed();
    if (s.isEmpty())
        return bracketed(address);
    QByteArray phrase = encodeHeader(s);
    static const QByteArray specials("()<>[]:;@\\,.\"");
    // Only a plain ASCII name is quoted, such as "Sklad, Brno" with its comma; an encoded word
    // inside quotes would not be decoded. Backslashes are doubled before quotes are escaped, or
    // the added backslashes would be doubled too.
    if (plainAscii(s) &&
        std::any_of(phrase.cbegin(), phrase.cend(), [](char c) { return specials.contains(c); }))
        phrase = '"' + phrase.replace('\\', "\\\\").replace('"', "\\\"") + '"';
    return phrase + ' ' + bracketed(address);
}

QString SmtpSender::send(const SmtpAccount& account, const MailMessage& message) {
    if (!isPlainAddress(message.fromAddress))
        return QStringLiteral("Neplatná adresa odesílatele: ") + message.fromAddress;
    if (message.to.isEmpty())
        return QStringLiteral("Není zadán žádný adresát.");
    for (const QString& to : message.to)
        if (!isPlainAddress(to))
            return QStringLiteral("Neplatná adresa příjemce: ") + withoutControls(to);
    if (account.host.isEmpty())
        return QStringLiteral("Není zadán server SMTP.");
    // The host goes into the URL: a name or an IPv4 address, nothing that could change the URL.
    for (QChar ch : account.host)
        if (!(ch.isLetterOrNumber() && ch.unicode() < 0x80) && ch != u'.' && ch != u'-')
            return QStringLiteral("Neplatný název serveru SMTP: ") + withoutControls(account.host);
    // Checked before connecting, so an unreadable file costs no network traffic.
    for (const QString& path : message.attachments)
        if (!QFileInfo(path).isReadable())
            return QStringLiteral("Přílohu nelze číst: ") + path;

    const CurlLibrary* lib = CurlLibrary::get();
    if (!lib)
        return CurlLibrary::loadError();
    const CurlFree freeCurl{lib};
    std::unique_ptr<CURL, CurlFree> curl(lib->easyInit(), freeCurl);
    if (!curl)
        return QStringLiteral("curl_easy_init selhalo");
    CURL* h = curl.get();
    // Starts empty, so an empty buffer after a failure means curl left no detail.
    char error[CURL_ERROR_SIZE] = {};
    const QByteArray url = "smtps://" + account.host.toLatin1() + ':' + QByteArray::number(account.port);
    const QByteArray user = account.user.toUtf8();
    const QByteArray password = account.password.toUtf8();
    const QByteArray ca = QFileInfo(account.caBundle).absoluteFilePath().toLocal8Bit();
    const QByteArray from = bracketed(message.fromAddress);
    lib->easySetopt(h, CURLOPT_ERRORBUFFER, error);
    lib->easySetopt(h, CURLOPT_URL, url.constData());
    lib->easySetopt(h, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    lib->easySetopt(h, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    lib->easySetopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    lib->easySetopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    // Without a bundle the option stays unset and libcurl uses its default certificates.
    if (!account.caBundle.isEmpty())
        lib->easySetopt(h, CURLOPT_CAINFO, ca.constData());
    lib->easySetopt(h, CURLOPT_USERNAME, user.constData());
    lib->easySetopt(h, CURLOPT_PASSWORD, password.constData());
    lib->easySetopt(h, CURLOPT_MAIL_FROM, from.constData());
    lib->easySetopt(h, CURLOPT_CONNECTTIMEOUT, 30L);
    // Gives up when less than one byte per second moves for 120 seconds. There is no limit on the
    // whole transfer, so a large attachment on a slow line can finish.
    lib->easySetopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    lib->easySetopt(h, CURLOPT_LOW_SPEED_TIME, 120L);
    // Keeps libcurl from using signals for timeouts, which matters as the send may run on a worker
    // thread.
    lib->easySetopt(h, CURLOPT_NOSIGNAL, 1L);

    std::unique_ptr<curl_slist, CurlFree> rcpt(nullptr, freeCurl);
    QByteArrayList toHeader;
    for (const QString& to : message.to) {
        // slistAppend returns the head of the list, so ownership is released for the call and
        // taken back from its result. curl does not copy the finished list, so rcpt must live
        // until easyPerform returns.
        rcpt.reset(lib->slistAppend(rcpt.release(), bracketed(to).constData()));
        toHeader << to.toLatin1();
    }
    lib->easySetopt(h, CURLOPT_MAIL_RCPT, rcpt.get());

    std::unique_ptr<curl_slist, CurlFree> headers(nullptr, freeCurl);
    QByteArrayList lines;
    lines << "From: " + fromHeader(message.fromName, message.fromAddress);
    lines << "To: " + toHeader.join(", ");
    lines << "Subject: " + encodeHeader(message.subject);
    lines << "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1();
    // Servers and filters expect a message id; the sender's domain keeps it unique to us.
    lines << "Message-ID: <" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces) + '@' +
                 message.fromAddress.section(u'@', 1).toLatin1() + '>';
    for (const QByteArray& line : lines)
        headers.reset(lib->slistAppend(headers.release(), line.constData()));
    lib->easySetopt(h, CURLOPT_HTTPHEADER, headers.get());

    std::unique_ptr<curl_mime, CurlFree> mime(lib->mimeInit(h), freeCurl);
    for (const QString& path : message.attachments) {
        curl_mimepart* part = lib->mimeAddpart(mime.get());
        // The file may have gone since the check above; leaving here frees everything through the
        // unique_ptrs.
        if (lib->mimeFiledata(part, QFile::encodeName(path).constData()) != CURLE_OK)
            return QStringLiteral("Přílohu nelze číst: ") + path;
        lib->mimeType(part, SmtpSender::contentType(path).constData());
        lib->mimeEncoder(part, "base64");
    }
    const QByteArray text = message.text.toUtf8();
    // Parts go out in the order they are added, so the text follows the attachments.
    curl_mimepart* part = lib->mimeAddpart(mime.get());
    lib->mimeData(part, text.constData(), size_t(text.size()));
    lib->mimeType(part, "text/plain; charset=utf-8");
    lib->mimeEncoder(part, "quoted-printable");
    lib->easySetopt(h, CURLOPT_MIMEPOST, mime.get());

    const CURLcode rc = lib->easyPerform(h);
    if (rc == CURLE_OK)
        return QString();
    // The buffer usually says more than the general text for the code, so it comes first.
    const QString detail = QString::fromUtf8(error).trimmed();
    return detail.isEmpty() ? QString::fromUtf8(lib->easyStrerror(rc)) : detail;
}

QString sendKeepingEventsProcessed(const SmtpAccount& account, const MailMessage& message) {
    // Account and message are copied into the worker. The async policy is required: a deferred
    // task never becomes ready, and the loop below would not end.
    auto result =
        std::async(std::launch::async, [account, message] { return SmtpSender::send(account, message); });
    // User input is held back meanwhile, so a second click cannot start another send from inside
    // this loop.
    while (result.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return result.get();
}
