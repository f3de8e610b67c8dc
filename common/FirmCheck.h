#pragma once
#include "common/DorvaIni.h"
#include "common/Result.h"

#include <QString>

// Checks of the firm's own details (dorva.ini, section Firma) as the settings dialog takes them and
// as the print program needs them on a tax document.
namespace FirmCheck {

// IČO: eight digits whose last is the check digit of the first seven (weights 8 to 2, modulo 11);
// blanks between the digits are dropped. Gives the eight digits.
Result<QString> ico(const QString& text);
// DIČ: "CZ" and 8 to 10 digits; blanks dropped, "cz" taken as "CZ". Gives the normalised text.
Result<QString> dic(const QString& text);
// The details as they are to be stored: every value trimmed, IČO and DIČ normalised when given
// (both may be empty); the first fault refused with a Czech sentence.
Result<DorvaIni::FirmDetails> normalised(DorvaIni::FirmDetails firm);

// The name of the settings dialog's tab with the firm's details.
inline constexpr const char* kTabName = "Firma";
// Empty when the firm's name and IČO are set; otherwise why `document` ("Fakturu", "Opravný
// doklad") cannot be printed and where the details are filled in.
QString missingForDocument(const DorvaIni::FirmDetails& firm, const QString& document);

} // namespace FirmCheck
