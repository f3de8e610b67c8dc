#pragma once
#include "common/DorvaIni.h"
#include "documents/IsdocInvoiceData.h"

#include <QByteArray>

// Writing the invoice's file from its data alone (no database).

// The ISDOC 6.0.2 invoice document (document type 1) in UTF-8. The firm is the supplier, the
// payer the customer; the amounts carry two decimals with a decimal point; a foreign-currency
// invoice carries every amount in CZK and, in the elements ending in "Curr", in its currency.
// Refusal when the invoice has no issue date, no lines or no UUID.
QByteArray isdocXml(const IsdocInvoiceData& invoice, const DorvaIni::FirmDetails& firm);
