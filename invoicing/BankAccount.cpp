#include "invoicing/BankAccount.h"

#include <array>

namespace {

bool allDigits(const QString& s) {
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// Remainder by 97 of a number of at most ten digits given as text.
int mod97(const QString& digits) {
    return int(digits.toULongLong() % 97);
}

QString twoDigits(int n) {
    return QString::number(n).rightJustified(2, u'0');
}

QString formatHint() {
    return QStringLiteral("Účet se píše jako předčíslí-číslo/kód banky (např. 19-2000145399/0800) "
                          "nebo číslo/kód banky.");
}

} // namespace

bool czechAccountPartValid(const QString& digits) {
    static constexpr std::array<int, 10> weights{6, 3, 7, 9, 10, 5, 8, 4, 2, 1};
    if (digits.size() > 10 || !allDigits(digits))
        return false;
    const QString padded = digits.rightJustified(10, u'0');
    int sum = 0;
    for (int i = 0; i < 10; ++i)
        sum += weights[size_t(i)] * (padded[i].unicode() - u'0');
    return sum % 11 == 0;
}

Result<CzechAccount> parseCzechAccount(const QString& text) {
    const QString account = text.trimmed();
    const qsizetype slash = account.indexOf(u'/');
    if (slash < 0)
        return Result<CzechAccount>::fail(QStringLiteral("Účet ") + account +
                                          QStringLiteral(" nemá kód banky za lomítkem.\r") + formatHint());
    const qsizetype next = account.indexOf(u'/', slash + 1);
    const QString bankCode = account.mid(slash + 1, next < 0 ? -1 : next - slash - 1);
    if (bankCode.size() != 4 || !allDigits(bankCode))
        return Result<CzechAccount>::fail(QStringLiteral("Kód banky účtu ") + account +
                                          QStringLiteral(" musí mít čtyři číslice.\r") + formatHint());
    QString rest = account;
    rest.remove(QStringLiteral("/") + bankCode);

    CzechAccount a;
    a.bankCode = bankCode;
    QString prefix;
    QString number = rest;
    if (rest.count(u'-') == 1) {
        prefix = rest.section(u'-', 0, 0);
        number = rest.section(u'-', 1);
    }
    if (prefix.size() > 6 || !allDigits(prefix))
        return Result<CzechAccount>::fail(QStringLiteral("Předčíslí účtu ") + account +
                                          QStringLiteral(" smí mít nejvýše 6 číslic.\r") + formatHint());
    if (number.size() < 2 || number.size() > 10 || !allDigits(number))
        return Result<CzechAccount>::fail(QStringLiteral("Číslo účtu ") + account +
                                          QStringLiteral(" musí mít 2 až 10 číslic.\r") + formatHint());
    if (!czechAccountPartValid(prefix))
        return Result<CzechAccount>::fail(QStringLiteral("Předčíslí ") + prefix + QStringLiteral(" účtu ") +
                                          account + QStringLiteral(" není platné (kontrola modulo 11)."));
    if (!czechAccountPartValid(number))
        return Result<CzechAccount>::fail(QStringLiteral("Číslo ") + number + QStringLiteral(" účtu ") +
                                          account + QStringLiteral(" není platné (kontrola modulo 11)."));
    a.prefix = prefix.rightJustified(6, u'0');
    a.number = number.rightJustified(10, u'0');
    return Result<CzechAccount>::ok(a);
}

QString czechIbanCheckDigits(const QString& bban) {
    // BBAN·"1235"·"00" mod 97 in three steps of at most ten digits, then the "00".
    const int r1 = mod97(bban.left(8));
    const int r2 = mod97(twoDigits(r1) + bban.mid(8, 8));
    const int r3 = mod97(twoDigits(r2) + bban.mid(16, 4) + QStringLiteral("1235"));
    return twoDigits(98 - (r3 * 100) % 97);
}

Result<QString> czechIban(const QString& accountText) {
    const Result<CzechAccount> a = parseCzechAccount(accountText);
    if (!a)
        return Result<QString>::fail(a.error());
    const QString bban = a->bban();
    return Result<QString>::ok(QStringLiteral("CZ") + czechIbanCheckDigits(bban) + bban);
}

namespace {

bool isUpper(char c) {
    return c >= 'A' && c <= 'Z';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The text without its blanks (U+0020 only) and upper-cased into out; false when it is longer
// than out or holds anything that does not upper-case to ASCII.
template <int N> bool upperWithoutBlanks(QStringView text, BankCode<N>& out) {
    out.size = 0;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u' ')
            continue;
        if (u >= 0x80) {
            // Unicode's upper case can turn a letter into ASCII ones ("ß" into "SS").
            QString upper = text.toString().toUpper();
            upper.remove(u' ');
            out.size = 0;
            for (QChar b : upper) {
                if (b.unicode() >= 0x80 || out.size == N)
                    return false;
                out.data[out.size++] = char(b.unicode());
            }
            return true;
        }
        if (out.size == N)
            return false;
        out.data[out.size++] = u >= 'a' && u <= 'z' ? char(u - 'a' + 'A') : char(u);
    }
    return true;
}

} // namespace

IbanFault checkIban(QStringView text, IbanCode& out) {
    const bool fits = upperWithoutBlanks(text, out);
    if (fits && out.size == 0)
        return IbanFault::Missing;
    // Country, two check digits, 11 to 30 letters or digits.
    if (!fits || out.size < 15 || !isUpper(out.data[0]) || !isUpper(out.data[1]) || !isDigit(out.data[2]) ||
        !isDigit(out.data[3]))
        return IbanFault::Form;
    for (int i = 4; i < out.size; ++i)
        if (!isUpper(out.data[i]) && !isDigit(out.data[i]))
            return IbanFault::Form;
    // The country and check digits moved to the end, letters as 10..35, the remainder by 97
    // taken digit by digit.
    int rest = 0;
    const auto add = [&rest](char c) {
        rest = isDigit(c) ? (rest * 10 + (c - '0')) % 97 : (rest * 100 + (c - 'A' + 10)) % 97;
    };
    for (int i = 4; i < out.size; ++i)
        add(out.data[i]);
    for (int i = 0; i < 4; ++i)
        add(out.data[i]);
    return rest == 1 ? IbanFault::None : IbanFault::CheckDigits;
}

bool checkBic(QStringView text, BicCode& out) {
    if (!upperWithoutBlanks(text, out) || (out.size != 8 && out.size != 11))
        return false;
    // Bank (4 letters), country (2 letters), location (2: not 0 or 1 first, not O second),
    // optional branch (3).
    for (int i = 0; i < 6; ++i)
        if (!isUpper(out.data[i]))
            return false;
    const char l1 = out.data[6], l2 = out.data[7];
    if (!(isUpper(l1) || (l1 >= '2' && l1 <= '9')) || !((isUpper(l2) && l2 != 'O') || isDigit(l2)))
        return false;
    for (int i = 8; i < out.size; ++i)
        if (!isUpper(out.data[i]) && !isDigit(out.data[i]))
            return false;
    return true;
}

Result<QString> parseIban(const QString& text, const QString& owner) {
    IbanCode iban;
    switch (checkIban(text, iban)) {
    case IbanFault::None:
        return Result<QString>::ok(QString(iban.view()));
    case IbanFault::Missing:
        return Result<QString>::fail(owner + QStringLiteral(" nemá IBAN."));
    case IbanFault::Form:
        return Result<QString>::fail(QStringLiteral("IBAN ") + text.trimmed() + QStringLiteral(" (") + owner +
                                     QStringLiteral(") nemá tvar IBAN: kód země, dvě kontrolní číslice a "
                                                    "11 až 30 písmen nebo číslic."));
    case IbanFault::CheckDigits:
        break;
    }
    return Result<QString>::fail(QStringLiteral("IBAN ") + text.trimmed() + QStringLiteral(" (") + owner +
                                 QStringLiteral(") není platný (kontrolní číslice nesouhlasí)."));
}

Result<QString> parseBic(const QString& text, const QString& owner) {
    BicCode bic;
    if (!checkBic(text, bic))
        return Result<QString>::fail(QStringLiteral("BIC ") + text.trimmed() + QStringLiteral(" (") + owner +
                                     QStringLiteral(") není platný: 8 nebo 11 písmen a číslic "
                                                    "(např. KOMBCZPP)."));
    return Result<QString>::ok(QString(bic.view()));
}
