#pragma once
#include "common/Db.h"
#include "common/WorkingCopy.h"
#include "invoicing/ReceivedInvoice.h"

#include <QStringList>

#include <optional>

// All SQL of "Přijatá faktura": the workstation's working row ("tmp" + code + "f", columns of
// pri_fakt), the order and carrier it is made from, and the write back to pri_fakt and the
// carriers' address book in one transaction.
class ReceivedInvoiceStore {
public:
    ReceivedInvoiceStore(Db& db, const QString& cisloPC);

    // The issued-invoice mark of the order (cislofakt); nullopt when the order is gone.
    std::optional<QString> orderInvoiceMark(const QString& cisloc);
    // cfakt of the received invoices already recorded for the order.
    QStringList recorded(const QString& cisloc);

    // The working row as a copy of the order's one recorded invoice ("Opravit").
    void prepareCorrection(const QString& cisloc);
    // The working row made from the order and its carrier: amounts, currency, payment days, the
    // issued invoice's number, the carrier's account; received today (the server's date), due
    // after the payment days, the amount with 21 % VAT.
    void prepareNew(const QString& cisloc);
    // The working row.
    ReceivedInvoice load();

    // A carrier of the address book; nullopt when there is none with this id.
    std::optional<CarrierAccount> carrier(int id);

    // Writes the invoice as the order's one received invoice and, with a carrier of the address
    // book (id above 0, or a code), its account into that carrier's rows: all in one
    // transaction, so a failure leaves the invoice recorded before and the address book as they
    // were. DbError on failure.
    void write(const ReceivedInvoice& r);

private:
    Db& db_;
    WorkingCopy tables_;
    QString f_;
};
