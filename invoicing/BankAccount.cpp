#include "invoicing/BankAccount.h"

#include <QRegularExpression>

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

Result<QString> parseIban(const QString& text, const QString& owner) {
    QString iban = text.toUpper();
    iban.remove(u' ');
    if (iban.isEmpty())
        return Result<QString>::fail(owner + QStringLiteral(" nemá IBAN."));
    static const QRegularExpression form(QStringLiteral("^[A-Z]{2}[0-9]{2}[A-Z0-9]{11,30}$"));
    if (!form.match(iban).hasMatch())
        return Result<QString>::fail(QStringLiteral("IBAN ") + text.trimmed() + QStringLiteral(" (") + owner +
                                     QStringLiteral(") nemá tvar IBAN: kód země, dvě kontrolní číslice a "
                                                    "11 až 30 písmen nebo číslic."));
    // The country and check digits moved to the end, letters as 10..35, the remainder by 97
    // taken digit by digit.
    const QString moved = iban.mid(4) + iban.left(4);
    int rest = 0;
    for (QChar c : moved) {
        const int v = c.isDigit() ? c.digitValue() : c.unicode() - 'A' + 10;
        rest = v >= 10 ? (rest * 100 + v) % 97 : (rest * 10 + v) % 97;
    }
    if (rest != 1)
        return Result<QString>::fail(QStringLiteral("IBAN ") + text.trimmed() + QStringLiteral(" (") + owner +
                                     QStringLiteral(") není platný (kontrolní číslice nesouhlasí)."));
    return Result<QString>::ok(iban);
}

Result<QString> parseBic(const QString& text, const QString& owner) {
    QString bic = text.toUpper();
    bic.remove(u' ');
    static const QRegularExpression form(QStringLiteral("^[A-Z]{6}[A-Z2-9][A-NP-Z0-9]([A-Z0-9]{3})?$"));
    if (!form.match(bic).hasMatch())
        return Result<QString>::fail(QStringLiteral("BIC ") + text.trimmed() + QStringLiteral(" (") + owner +
                                     QStringLiteral(") není platný: 8 nebo 11 písmen a číslic "
                                                    "(např. KOMBCZPP)."));
    return Result<QString>::ok(bic);
}
