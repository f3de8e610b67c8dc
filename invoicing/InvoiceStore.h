#pragma once
#include "common/InvoiceRecap.h"
#include "common/Money.h"
#include "common/WorkingCopy.h"
#include "common/WriteKey.h"

#include <QDate>
#include <QList>
#include <QString>

class Db;

// The totals of the working invoice in its own currency.
struct InvoiceTotals {
    Money sumaFa; // every rate's base + its VAT (invoiceRecap)
    Money zaok;   // sumaFa rounded to whole units, halves away from zero
    Money halere; // zaok - sumaFa
};

// The working header "f" as the invoice window shows it.
struct InvoiceHeader {
    QString cfakt; // empty until written; the number in a correction
    QString ico, dico, odb1, odb2, odb3, odbpsc, odb4, email, objed;
    QDate plneni, vystaveni, splatnost;
    QString mena;
    QString kurz; // decimal text with "."
    QString ucet, iban;
    Money sumaFa;
    bool operator==(const InvoiceHeader&) const = default;
};

// One working line "fr". id numbers the lines of the working invoice (1, 2, ... for a new one,
// the fakt_rad ids in a correction).
struct InvoiceLine {
    int id = 0;
    QString cfakt; // "x" for a line marked in the multi-order selection
    QString cisloc, cisloz, objednavka, text;
    Money cena, dph, celkem;
    int dan = 21;
    bool operator==(const InvoiceLine&) const = default;
};

// All SQL of "Generace faktury": the payer's orders claimed, the working header "f" and lines "fr"
// built from them, the line VAT and the totals, and the write of the invoice as one transaction.
class InvoiceStore {
public:
    InvoiceStore(Db& db, const QString& cisloPC);

    const WorkingCopy& tables() const { return wc_; }

    // "Generace faktury" on an order of the list: refused (Refusal) for an order with per-stop
    // prices or one already invoiced; otherwise the payer's uninvoiced orders in that order's
    // payer currency are claimed and become the lines, at 21 % VAT, the header made from the payer,
    // the order, today's date of the server plus the payer's days and the faktbu row of the
    // currency. Returns the payer's due days.
    int prepareForPayer(const QString& cisloc);

    // "Vytvořit fakturu" of the order editor, on the order as it is being edited: its working
    // header "o" and unloading stops "ov" (not obj, which may not hold the edits yet). Refused
    // (Refusal) without a payer, without the payer's IČO or when invoiced. One line for the order,
    // or with per-stop prices one line per unloading place at its price; the date of supply is the
    // unloading date text read as d.M.yyyy, else the order's date, and then `warning` says so.
    // Returns the payer's due days.
    int prepareForOrder(QString* warning);

    // Every line at rate 0 or 21: DAN, DPH (CENA * DAN / 100 to two places, halves away from
    // zero) and CELKEM.
    void setVat(int rate);
    // SUMA_FA, ZAOK and HALERE of the header from the lines (invoiceRecap: the VAT of each rate
    // on its base); returns them.
    InvoiceTotals recompute();

    // The working invoice as it stands.
    InvoiceHeader header();
    QList<InvoiceLine> lines();

    // The editable texts of one line.
    void updateLine(int id, const QString& text, const QString& objednavka);
    // Marks or unmarks one line ("x" in CFAKT); clearMarks() unmarks all.
    void setMark(int id, bool marked);
    void clearMarks();
    // Deletes one line; every line of the given orders; every line that is not marked.
    void deleteLine(int id);
    void deleteOrders(const QStringList& cislocs);
    void keepMarked();
    // The payer's ids and address into the header (the payer chosen anew); false when there is no
    // payer of that id.
    bool setPayer(int payerId);

    // The header's dates and rate as the window holds them.
    void setHeader(const QDate& plneni, const QDate& vystaveni, const QDate& splatnost, const QString& kurz,
                   const QString& objed);

    // Writes the working invoice as a new invoice in one transaction: the next number of the
    // issue year's series, the recapitulation in CZK, fakt and fakt_rad, the orders marked, the
    // currency's rate in faktbu and, with newPayerId above 0, the orders moved to that payer.
    // A failure (DbError) leaves no number used, no row written and no order marked. Returns the
    // invoice number.
    QString writeNew(bool vat21, int newPayerId = 0);

    // "Oprava faktury": the invoice's orders claimed (Refusal when another workstation holds one)
    // and the invoice copied into the working tables; Refusal "Faktura … neexistuje." when there
    // is no invoice of that number. Returns whether its first line has VAT.
    bool prepareCorrection(const QString& cfakt);
    // Rewrites the invoice in the working tables under its own number in one transaction: the
    // version before it kept in fakt_puvodni / fakt_rad_puvodni with the time and this
    // workstation, orders of deleted lines left without an invoice number, the rest as writeNew().
    void writeCorrection(bool vat21, int newPayerId = 0, const QString& reason = {});
    // Both writes run under the key of the invoice being prepared (writeOnce(), a new key with
    // every prepare...()): tried again after a failure, the invoice is written at most once;
    // key().foundWritten() says that it had been written (writeNew() then returns its number).
    const WriteKey& key() const { return key_; }

private:
    void makeWorkingInvoice(int payer, const SqlStatement& lines, const SqlStatement& dates);
    void addWrite(WriteBack& w, bool vat21, int newPayerId) const;
    // The working invoice's recapitulation; Refusal for a foreign currency without a rate.
    InvoiceRecap workingRecap() const;
    void run(const WriteBack& w);

    Db& db_;
    WorkingCopy wc_;
    WriteKey key_;
};
