#pragma once
#include "common/DorvaIni.h"

#include <QDate>
#include <QSqlRecord>

#include <optional>

class Report;
class ReportDataset;

// What the documents print beyond the columns of their queries.
namespace DocumentVariables {

// The firm's own details from dorva.ini: firma_nazev, firma_ulice, firma_mesto, firma_ico,
// firma_dic, firma_rejstrik, firma_telefon, firma_email.
void setFirm(Report& report, const DorvaIni::FirmDetails& firm);

// An invoice from its query (the invoice with its lines, one row per line):
// - dataset "frxRekapitulace" (sazba, zaklad, dph): one row per VAT rate that occurs on the lines,
//   in CZK; at 21 % the base and VAT of SUMA_ZV and SUMA_DPHV, at 0 % the base SUMA_Z0;
// - "zaokrouhleni": beside a 21 % supply SUMA_Z0 holds the rounding difference in CZK, shown as
//   such and not as a base at 0 % (empty when zero);
// - "osvobozeni": the legal reason of a 0 % supply (empty without one);
// - "kurz_text": "Kurz EUR/CZK: …" for an invoice in another currency than CZK, else empty;
// - "qr_platba": the QR payment code (IBAN, amount to pay, currency, invoice number as variable
//   symbol, due date) as an image address for <img src>, empty without a valid IBAN.
void setInvoice(Report& report, const ReportDataset& invoice, const DorvaIni::FirmDetails& firm);

// The corrective tax document: "puvodni_vystaveni" (the original document's issue date),
// "datum_opravy" and "duvod"; with the invoice's previous version (a row of fakt_puvodni) the
// dataset "frxRozdily" (polozka, puvodne, opraveno, rozdil) of base, VAT and totals.
void setCorrection(Report& report, const ReportDataset& invoice, const std::optional<QSqlRecord>& previous,
                   const QDate& today);

} // namespace DocumentVariables
