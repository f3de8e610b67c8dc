#pragma once
#include "common/Db.h"
#include "common/Money.h"
#include "common/WorkingCopy.h"
#include "common/WriteKey.h"
#include "payments/BankSettings.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// All SQL of the payment-order window: this workstation's list of received invoices to pay
// ("tmp" + code + "pri"), the amounts entered in it, and the numbered batches of saldo_prikaz.
//
// In the list NC holds what is still to pay (NCSD - UHRADA - PRIKAZANO) and PC the amount to pay
// now; PRIKAZANO is what pending payment orders already cover.
class PaymentOrderStore {
public:
    PaymentOrderStore(Db& db, const QString& cisloPC);

    // The list's table name, for the grid's model.
    QString table() const { return tables_.table(QStringLiteral("pri")); }

    // Builds the list anew: the invoices in `currency` (CZK or EUR) due on or before dueBy that
    // are neither paid nor covered by pending orders. With keepEntered the amounts entered so far
    // stay on the invoices that are still listed; without it every PC is 0.
    void rebuild(const QDate& dueBy, bool keepEntered, const QString& currency = QStringLiteral("CZK"));

    // The firm's EUR account for payment orders: the EUR row of faktbu (bank name, IBAN, BIC, and
    // its Czech account split into account and bank code); nullopt without an EUR row.
    std::optional<BankSettings> eurBank();

    // Sets the amount to pay now ("PC") or still to pay ("NC") of the listed row with this id.
    // Refused (Refusal "Nelze. Není bankovní účet") when the supplier has no account; in a list
    // in EUR when neither the invoice nor the carrier's address book row has an IBAN.
    void setAmount(int id, const QString& column, Money value);
    // F5: the amount to pay now becomes what is still to pay, on the rows of this order key.
    // Refused as setAmount() when the row has no account.
    void payRemaining(int id);

    struct Totals {
        int count = 0; // rows with a positive amount
        Money sum;     // their sum
    };
    Totals totals();

    // The highest batch number stored, 0 when there is none.
    int lastBatch();
    // What writeBatch() stored: the batch number (0 when nothing was left to store) and, one
    // Czech sentence each, the amounts it left out or cut.
    struct Batch {
        int number = 0;
        QStringList notes;
    };
    // Stores the rows with a positive amount as one batch under a new number from the server's
    // numbering, in one transaction. Under the row locks of the invoices concerned each amount
    // is held to what is still due after every payment and every pending order (other
    // workstations' batches included): an invoice with nothing left is left out, an amount above
    // what is left is cut to it, a negative amount is never stored.
    // The batch's numbering row carries the batch's key (writeOnce()), kept until a write
    // succeeds: written again after a failure, the batch is stored at most once, and the number
    // of the batch written before is returned (key().foundWritten(), no notes).
    // A batch in EUR (bank.isEur()) stores each payee's IBAN and BIC (the invoice's, else the
    // carrier's address book row's) and, in the same transaction, the SEPA message of the batch
    // (saldo_prikaz_sepa); it is refused (Refusal naming the carrier, nothing stored) when a payee
    // has no valid IBAN or an invalid BIC, or the firm's EUR account has no valid IBAN.
    // alsoStore, when given, runs inside the batch's transaction with its number (what belongs
    // to the batch and must be stored with it or not at all).
    Batch writeBatch(const BankSettings& bank, const QDate& payDate,
                     const std::function<void(int batch)>& alsoStore = {});
    const WriteKey& key() const { return key_; }
    // Deletes batch n in one transaction. Refused with a Czech message naming the batch when the
    // bank has already paid any of its payments (DATUMUHR set).
    void deleteBatch(int n);

    // The rows of the listing ("opis"): SPLATNOST, CISLOC, D_ADRESA, UCET, CFAKT, PC of the rows
    // whose PC is not 0, in the list's order.
    QSqlQuery listing();

private:
    void requireAccount(int id);
    void requireIbans(const BankSettings& bank);
    QStringList holdToWhatIsDue(int& toWrite);
    Batch writeBatchOnce(const BankSettings& bank, const QDate& payDate,
                         const std::function<void(int batch)>& alsoStore);

    Db& db_;
    WorkingCopy tables_;
    QString t_;                                // the list's quoted name
    QString currency_ = QStringLiteral("CZK"); // of the list as last built
    WriteKey key_;
    bool keyUsed_ = false; // a write under key_ has ended: the next batch gets a new key
};
