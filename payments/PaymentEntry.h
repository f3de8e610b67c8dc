#pragma once
#include "common/Db.h"
#include "common/Money.h"
#include "common/WriteKey.h"

#include <QDate>
#include <QString>

#include <optional>

// The hand entry of a payment received for an issued invoice: the look-up of the invoice by
// its number as typed, the proposal of the unpaid rest and the payment row in saldo_b. The
// invoice's paid total is kept by the database from its payments.
class PaymentEntry {
public:
    struct Invoice {
        QString cfakt;
        QString odb1;
        QString ucet;
        Money zaok;
        QString mena;
        Money kurz;
        Money uhrada;
        // The proposed payment: what is left to pay.
        Money rest() const { return zaok - uhrada; }
    };

    struct Payment {
        QString vs; // as typed
        QDate datum;
        Money castka;
        QString text; // the customer's name
        QString cisdok;
        Money kurz;
    };

    // The window's fields as they stand: the symbol, the payment's amount and rate as typed, its
    // date and document number.
    struct Fields {
        QString vs, castka, kurz, cisdok;
        QDate datum;
        bool operator==(const Fields&) const = default;
    };

    explicit PaymentEntry(Db& db) : db_(db) {}

    // The fields as the window fills them: emptied or with the caller's symbol (shown), with the
    // payment proposed for the symbol looked up (proposed: the symbol stays the user's typing).
    void shown(const Fields& fields) { shown_ = fields; }
    void proposed(const Fields& fields) {
        shown_ = Fields{shown_.vs, fields.castka, fields.kurz, fields.cisdok, fields.datum};
    }
    // Anything the user typed that no recorded payment took: a symbol or a changed proposal.
    bool hasUnsavedChanges(const Fields& now) const { return !(now == shown_); }

    // The one invoice whose number is exactly the text (no leading zero added); nothing when
    // there is none or more than one. A found invoice starts a new payment: a new write key.
    std::optional<Invoice> lookUp(const QString& vs);
    // The payment row, under the key of the current payment (writeOnce()): recorded again after a
    // failure it is written at most once. Returns true when it had already been written (nothing
    // written now). Once recorded, the next payment gets a key of its own.
    bool record(const Payment& payment);
    const WriteKey& key() const { return key_; }

    static QString notFound() { return QStringLiteral("tento VS nenalezen"); }

private:
    Db& db_;
    WriteKey key_;
    Fields shown_;
};
