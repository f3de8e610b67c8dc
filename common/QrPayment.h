#pragma once
#include "common/Money.h"

#include <QDate>
#include <QString>

#include <vector>

// What a payment code carries: the Czech banks' short payment descriptor ("SPD*1.0*...").
struct QrPaymentData {
    QString iban;     // the payee's account; blanks are removed
    QString bic;      // optional
    Money amount;     // two decimals; left out when not above zero
    QString currency; // "CZK", "EUR"
    QString variableSymbol;
    QDate due;
    QString message;
};

// The descriptor text: ACC (IBAN with "+BIC" when known), AM, CC, X-VS, DT, MSG, in this order.
// Values never contain "*" and hold only the characters the format allows; a value that cannot be
// carried (a variable symbol that is not digits, a currency that is not three letters) is left out.
// Empty when the IBAN is missing or fails its check digits: no code is better than a wrong account.
QString spdDescriptor(const QrPaymentData& data);

// The QR code of a text at error correction level M: size x size modules, row by row, true for
// dark. Empty when the text cannot be encoded.
struct QrMatrix {
    int size = 0;
    std::vector<bool> modules;
    bool dark(int x, int y) const { return modules[std::size_t(y) * std::size_t(size) + std::size_t(x)]; }
};
QrMatrix qrEncode(const QString& text);
