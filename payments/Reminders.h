#pragma once
#include "documents/EmailDispatch.h"
#include "documents/SmtpSender.h"
#include "payments/ReminderStore.h"

#include <QDate>
#include <QString>

#include <functional>
#include <vector>

class WriteKey;
struct Session;

// The reminders of one day: the overdue list and the sending of reminders, one per payer and
// currency covering all its overdue invoices, as a PDF made by the print program ("/UPOM" and the
// reminder's number, written as upom.pdf into the program folder) and by e-mail with that PDF.
class Reminders {
public:
    using Sender = std::function<QString(const SmtpAccount&, const MailMessage&)>;
    enum class Way { Email, Pdf };

    // sender defaults to sendKeepingEventsProcessed.
    explicit Reminders(Session& session, Sender sender = {});

    // The overdue list again, narrowed by the grid filter.
    void reload(const RowCondition& gridFilter = {});
    QDate today() const;
    const std::vector<OverdueInvoice>& invoices() const { return invoices_; }
    // The payers of the list, each once, in the list's order.
    std::vector<PayerKey> payers() const;
    ReminderStore& store() { return store_; }
    const ReminderSettings& settings() const { return settings_; }

    struct Outcome {
        enum class Kind { Sent, NoAddress, NothingLeft, Failed } kind = Kind::NothingLeft;
        QString message; // why it failed
        int reminderId = 0;
        QString pdf; // the reminder's PDF (upominky/upom<number>.pdf in the program folder)
    };
    // One payer's reminder of `level` today, under the action's key. Email: refused as NoAddress
    // without an address, the reminder taken back when it could not be sent. Pdf: the reminder
    // recorded as printed (sent by post) and its PDF opened. A database error or a refusal of the
    // interest (a missing repo rate) is thrown for the window's guard.
    Outcome send(const PayerKey& payer, int level, Way way, WriteKey& key);

    struct Summary {
        int sent = 0;
        int noAddress = 0;
        int failed = 0;
        int nothingLeft = 0;
        QStringList errors; // "payer: why", one per failure
        // "odesláno 12, bez e-mailu 3, chyba 1", and how many had nothing left to remind.
        QString text() const;
    };
    // The e-mail reminder of `level` to every payer of the list; progress(done, total) after each
    // payer. A payer's failure (also a database error or a refusal) is counted and the run goes on.
    // Run again the same day it sends nothing twice: what was sent is left out.
    Summary sendAll(int level, const std::function<void(int, int)>& progress = {});

    // The reminder's e-mail: subject and text of its level (email_upominka<level>.txt beside the
    // program, made with a Czech default on first use).
    static QString subject(int level, const QString& firmName);
    QString mailText(int level);
    static QString levelName(int level);

private:
    QString makePdf(int reminderId);
    // email.ini's account; refused without a server or with a sender that is no plain address.
    EmailSettings mailAccount() const;
    // Refused without the firm's name and IČO in dorva.ini.
    void requireFirm() const;

    Session& session_;
    Sender sender_;
    ReminderStore store_;
    ReminderSettings settings_;
    std::vector<OverdueInvoice> invoices_;
};
