#pragma once
#include "invoicing/ReceivedInvoiceStore.h"

struct Session;

// "Přijatá faktura" on an order of the list: checks that the order has been invoiced, asks
// whether to correct the received invoice already recorded for it, and prepares the working row
// the window edits; after the window, releases the workstation's received invoices.
class ReceivedInvoiceCommand {
public:
    ReceivedInvoiceCommand(Session& session, ReceivedInvoiceStore& store);

    // True when the window is to be shown on the prepared row. False when the command ends: the
    // order is not invoiced (error box "Tento doklad není vyfakturován. ") or the user chose
    // "zpět" in the question about the recorded invoice (then nothing is released or reloaded).
    bool prepare(const QString& cisloc);
    // After the window closed, in whatever way.
    void finish();

private:
    Session& session_;
    ReceivedInvoiceStore& store_;
};
