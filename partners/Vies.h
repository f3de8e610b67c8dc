#pragma once
#include "common/Result.h"
#include "partners/VatRegister.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The EU's VIES service (SOAP over HTTPS, operation checkVat): whether a VAT number of another
// member state is valid, with the name and address the state gives for it.

// A VAT number of another EU state: its two-letter prefix (not CZ; Greece as EL) and the
// number of up to 12 letters and digits, blanks, dots and dashes dropped.
struct EuVatNumber {
    QString country; // "DE"
    QString number;  // "123456789"
    QString text() const { return country + number; }
};
// Nothing (no value) for a text that is no such number, a Czech one included.
std::optional<EuVatNumber> parseEuVatNumber(const QString& text);

struct ViesAnswer {
    bool valid = false;
    QString name;    // empty or "---" when the state does not give it
    QString address; // lines joined with ", "
};

QByteArray viesRequest(const EuVatNumber& number);
// Reads the answer; a DTD is refused, a SOAP fault is told with its code ("MS_UNAVAILABLE" ...).
Result<ViesAnswer> parseViesAnswer(const QByteArray& xml);
// Asks the service; fails with the Czech reason when it cannot be reached, does not answer in
// time or answers with an error.
Result<ViesAnswer> askVies(const VatServiceSettings& settings, const EuVatNumber& number);
