#pragma once
#include <QString>

struct Session;

// "Tisk fakrury" and "Tisk opravný DD": the invoice of an order shown and exported by the print
// program ("/FAPDF", with a case reference the corrective tax document).
class InvoicePrinting {
public:
    explicit InvoicePrinting(Session& session) : session_(session) {}

    // The invoice number of the order, read afresh; Refusal "Tento doklad není vyfakturován. "
    // when it has none.
    QString invoiceOf(const QString& cisloc);
    // Deletes fa.pdf in the program folder and runs the print program for the invoice, waiting
    // for it; a non-empty case reference prints the corrective document.
    void print(const QString& cfakt, const QString& caseReference = {});
    // The invoice as an ISDOC file "fa" + number + ".isdoc" in the invoice PDF folder, unless
    // dorva.ini turns it off ([Faktura] ISDOC=N). Returns its path, empty when not written.
    QString writeIsdoc(const QString& cfakt);

private:
    Session& session_;
};
