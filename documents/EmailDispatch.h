#pragma once
#include "documents/SmtpSender.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>

struct Session;

// email.ini (section email) with the deployment's defaults (environment DORVA_EMAIL_FROM,
// DORVA_EMAIL_NAME, DORVA_EMAIL_SMTP, DORVA_EMAIL_PASSWORD; empty when not set) and the extra CA
// bundle DORVA_EMAIL_CA.
struct EmailSettings {
    QString email; // sender and SMTP user
    QString jmeno;
    QString smtp;
    QString heslo;
    int port = 465;
    QString caBundle;

    static EmailSettings read(const QString& programFolder);
    SmtpAccount account() const { return {smtp, port, email, heslo, caBundle}; }
};

// The e-mail of one issued invoice with its delivery note: the invoice PDF fetched into its
// folder, the payer's four addresses, the optional delivery note, the send and its record in fakt
// (ODESLANO, the log appended to POZN) and in email.ini (posledniDatum).
class EmailDispatch {
public:
    using Sender = std::function<QString(const SmtpAccount&, const MailMessage&)>;

    // sender defaults to sendKeepingEventsProcessed; busy(true) shows the database-wait cursor,
    // busy(false) the normal one.
    EmailDispatch(Session& session, int cfakt, Sender sender = {}, std::function<void(bool)> busy = {});

    // What the window shows once prepared.
    struct Recipient {
        QString address;
        bool ticked = false;
        bool operator==(const Recipient&) const = default;
    };

    // Fetches the invoice PDF and reads the settings, the text and the invoice row. False (after
    // "PDF faktury vydané nenalezeno") when no invoice PDF is stored; the send stays impossible.
    bool prepare();
    bool canSend() const { return canSend_; }
    const QString& heading() const { return heading_; }
    const std::array<Recipient, 4>& recipients() const { return recipients_; }
    const QString& subject() const { return subject_; }
    const QString& deliveryNoteLabel() const { return label_; }
    bool deliveryNoteAttached() const { return attached_; }

    // "přiložit ISDOC": whether the message also carries the invoice as an ISDOC file
    // ("fa" + number + ".isdoc", written into the invoice PDF folder when sending). On by default.
    void setIsdocAttached(bool on) { isdoc_ = on; }
    bool isdocAttached() const { return isdoc_; }
    QString isdocFile() const;

    // Whether the window's addresses, boxes, subject and ISDOC box differ from what it was given
    // while the message can still be sent: what closing the window unsent would drop.
    bool hasUnsavedChanges(const std::array<Recipient, 4>& shown, const QString& subject, bool isdoc) const {
        return canSend_ && (shown != recipients_ || subject != subject_ || isdoc != isdoc_);
    }

    // "připojit DL": copies the chosen file to dl + number + ".pdf" in the delivery-note folder.
    void attachDeliveryNote(const QString& chosen);
    // "odebrat DL".
    void removeDeliveryNote();

    // "Odeslat" with the window's addresses, boxes and subject; progress(1..4) between the steps
    // (pauses keep events processed). Refuses an address that is not one plain address, and an
    // invoice whose ISDOC file cannot be made, before anything is sent. True when the server accepted the
    // message; else "Email neodeslán !".
    bool send(const std::array<Recipient, 4>& recipients, const QString& subject,
              const std::function<void(int)>& progress = {});

    QString invoicePdf() const;
    QString deliveryNotePdf() const;
    // The log of the last send, its lines joined by line breaks, ending with one.
    const QString& lastLog() const { return log_; }

private:
    Session& session_;
    QString number_;
    Sender sender_;
    std::function<void(bool)> busy_;
    QString favCesta_;
    QString dlCesta_;
    EmailSettings settings_;
    QString text_;
    QString heading_;
    std::array<Recipient, 4> recipients_;
    QString subject_;
    QString label_;
    bool attached_ = false;
    bool isdoc_ = true;
    bool canSend_ = false;
    QString log_;
};
