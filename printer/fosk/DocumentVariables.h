#pragma once
#include "common/DorvaIni.h"
#include "common/QrPayment.h"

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

// The QR payment code of the payment as an image address for <img src>; empty when it cannot be
// made (no valid IBAN).
QString paymentCode(const QrPaymentData& payment);

// An invoice from its query (the invoice with its lines, one row per line), its figures from
// invoiceRecap over the lines with the invoice's ZAOK as the amount due:
// - datasets "frxRekapitulace" (sazba, zaklad, dph) in CZK and "frxRekapitulaceFa" in the
//   invoice's currency: one row per VAT rate that occurs on the lines, highest first;
// - "celkem_s_dph", "zaokrouhleni_fa", "k_uhrade": the total with VAT, the rounding and the amount
//   due in the invoice's currency (their sum holds: recapitulation + rounding = amount due);
// - "zaokrouhleni": the rounding in CZK (empty when zero); "celkem_czk": for an invoice in another
//   currency than CZK, the recapitulation with the rounding in CZK (else empty);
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
