#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

// The SMTP account of email.ini with the deployment's extra CA bundle.
struct SmtpAccount {
    QString host;
    int port = 465;
    QString user;
    QString password;
    QString caBundle; // PEM file trusted besides the system's CAs; empty for none
};

// One message: multipart/mixed with the attachments in this order, then one text/plain part.
struct MailMessage {
    QString fromAddress;
    QString fromName;
    QStringList to;
    QString subject;
    QString text;
    QStringList attachments; // file paths; each is attached under its own file name (contentType)
};

// Sends over SMTP with implicit TLS (smtps://, TLS 1.2 or later, the server certificate and
// host name verified) after login. Blocking; the caller runs it off the user-interface thread.
class SmtpSender {
public:
    // "" when the server accepted the message, else why not (curl's text or a refusal).
    static QString send(const SmtpAccount& account, const MailMessage& message);

    // One address with nothing around it: printable ASCII, one "@" with text on both sides, no
    // blanks, line breaks, commas, semicolons, angle brackets, quotes or parentheses.
    static bool isPlainAddress(const QString& address);
    // A header value: as it is when plain ASCII, else RFC 2047 encoded words in UTF-8 (base64),
    // whole characters per word. Control characters (line breaks) become blanks first.
    static QByteArray encodeHeader(const QString& value);
    // The From header's value: the display name (quoted when plain ASCII with characters that
    // would split or end it, else encoded as encodeHeader does) before the bracketed address.
    static QByteArray fromHeader(const QString& name, const QString& address);
    // The content type an attachment goes with, by its file name: ".isdoc" as application/xml,
    // anything else as application/pdf.
    static QByteArray contentType(const QString& path);
};

// Runs SmtpSender::send on a worker thread and returns its result; meanwhile this thread's events
// are processed (windows paint) but user input is not.
QString sendKeepingEventsProcessed(const SmtpAccount& account, const MailMessage& message);
