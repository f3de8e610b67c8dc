#pragma once
#include "common/Result.h"

#include <QLatin1String>
#include <QString>
#include <QStringView>

// A Czech bank account as written on invoices: optional prefix, "-", number, "/", bank code
// ("19-2000145399/0800", "2000145399/0800").
struct CzechAccount {
    QString prefix;   // 6 digits, zero-padded
    QString number;   // 10 digits, zero-padded
    QString bankCode; // 4 digits

    // Bank code, prefix and number: the 20 digits of the Czech BBAN.
    QString bban() const { return bankCode + prefix + number; }
};

// The weighted modulo-11 check of a prefix (up to 6 digits, weights 10,5,8,4,2,1) or number (up
// to 10 digits, weights 6,3,7,9,10,5,8,4,2,1): digits only, and the weighted sum divisible by 11.
bool czechAccountPartValid(const QString& digits);

// Splits the account text. The bank code is the text between the first "/" and the next one (or
// the end); every "/" + bank code is removed, and what remains is prefix "-" number when it holds
// exactly one "-", else the number alone. Refused with a Czech message when the bank code is not
// four digits, a part is not digits of the allowed length, or a part fails the modulo-11 check.
Result<CzechAccount> parseCzechAccount(const QString& text);

// ISO 13616 check digits of a Czech BBAN of 20 digits: 98 minus the remainder of
// BBAN·"1235"·"00" by 97, computed in steps of at most ten digits. Two digits, "05".
QString czechIbanCheckDigits(const QString& bban);

// "CZ", the check digits and the BBAN, without blanks; refused as parseCzechAccount() refuses.
Result<QString> czechIban(const QString& accountText);

// An IBAN or a BIC in the form the payment messages carry it (upper-case ASCII letters and digits),
// held in a buffer of its own so that checking one allocates nothing.
template <int N> struct BankCode {
    char data[N];
    int size = 0;
    QLatin1String view() const { return QLatin1String(data, size); }
};
using IbanCode = BankCode<34>;
using BicCode = BankCode<11>;

enum class IbanFault { None, Missing, Form, CheckDigits };

// The check of parseIban() without its message: blanks removed, letters upper-cased into `out`.
// Allocates only for a text with characters beyond ASCII (their upper case is Unicode's).
IbanFault checkIban(QStringView text, IbanCode& out);
// The check of parseBic() without its message.
bool checkBic(QStringView text, BicCode& out);

// An international account number (ISO 13616) as typed: blanks removed, letters upper-cased;
// refused with a Czech message naming `owner` when it is empty, not of the IBAN's form (country,
// two check digits, 11 to 30 letters or digits) or fails the modulo-97 check.
Result<QString> parseIban(const QString& text, const QString& owner);

// A bank's identifier (BIC, ISO 9362) as typed: blanks removed, upper-cased, 8 or 11 characters
// of the pattern the payment messages allow; refused with a Czech message naming `owner`.
Result<QString> parseBic(const QString& text, const QString& owner);
