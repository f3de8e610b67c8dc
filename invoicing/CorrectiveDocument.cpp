#include "invoicing/CorrectiveDocument.h"

#include "invoicing/InvoicePrinting.h"

void CorrectiveDocument::begin(const QString& cfakt) {
    cfakt_ = cfakt;
}

void CorrectiveDocument::print() {
    InvoicePrinting(session_).print(cfakt_, caseReference);
}
