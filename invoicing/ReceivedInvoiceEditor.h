#pragma once
#include "invoicing/ReceivedInvoice.h"
#include "partners/VatRegisterCheck.h"

#include <QString>

class Picker;
class ReceivedInvoiceStore;
struct Session;

// One edit of a received invoice on the working row the command prepared: the row, the two
// amount boxes, the VAT choice, the due days, the account confirmation and the carrier's line
// of the VAT register. No widgets: the window TFprifak shows these values, writes back what the
// user typed, and calls one method per event.
class ReceivedInvoiceEditor {
public:
    ReceivedInvoiceEditor(Session& session, ReceivedInvoiceStore& store, Picker& picker);

    // The window's showing: the working row loaded, "dph 21", the confirmation unticked, the
    // carrier looked up in the VAT register, the cursor in "VS". The due days stay as they were.
    void begin();

    // "?": the carrier chosen in the pick-list takes over code, name, id and account; none
    // chosen detaches the invoice from the address book, keeps the account and goes to "RAAL".
    void pickCarrier();
    // row.dAdresa typed by hand: detached as above, and the account emptied (it was the old
    // carrier's); the register line goes with the carrier.
    void typeCarrierName();
    // Leaving "základ" (base), choosing in the VAT box, leaving "celkem" (total): the other
    // amount recomputed; Refusal "Částka … není číslo." for a text that is no amount.
    void leaveBase();
    void chooseVat() { leaveBase(); }
    void leaveTotal();
    // "přijato" (row.datum) or "dní" (days) changed: the due date follows.
    void changeReceived();
    // Leaving "účet" or "IBAN": the register line for that account.
    void leaveAccount();
    // "IBAN": row.iban from the Czech account; Refusal (caption "IBAN") when it is none.
    void makeIban();
    // "zapsat fakturu" (only with the account confirmed): true when the invoice was written (the
    // window then closes). A failing check shows its box "Pozor", goes to its field and returns
    // false; a database error is thrown.
    bool write();

    // "účet zkontrolován", with a carrier of the address book its code and id.
    QString confirmationCaption() const;
    // Anything typed or chosen since begin() that no write has stored (the confirmation tick and
    // the due days, which are kept, do not count).
    bool hasUnsavedChanges() const;
    bool writeEnabled() const { return confirmed; }

    // What the window shows.
    ReceivedInvoice row; // row.kurz as shown ("25,125")
    QString base, total; // "základ", "celkem" as shown ("1 210,00") or typed
    bool vat21 = true;
    int days = 60; // "dní", kept between showings
    bool confirmed = false;
    VatRegisterCheck::Notice vat; // warn: shown red
    bool written = false;
    // The control to focus after the last action (designer name), empty to leave it.
    QString focus;

private:
    // The typed texts without their surrounding blanks, as they are checked and written.
    void tidy();
    void showAmounts();
    // The register line; ask: the carrier may have changed, look it up (once a day from the
    // register) first.
    void updateVat(bool ask);

    Session& session_;
    ReceivedInvoiceStore& store_;
    Picker& picker_;
    VatVerdict verdict_; // the carrier's answer of the VAT register
    struct Shown {
        ReceivedInvoice row;
        QString base, total;
        bool vat21 = true;
        bool operator==(const Shown&) const = default;
    };
    Shown shown() const { return {row, base, total, vat21}; }
    Shown begun_; // what begin() showed
};
