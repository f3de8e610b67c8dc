#include "invoicing/ReceivedInvoice.h"

#include "invoicing/BankAccount.h"

#include <QRegularExpression>

namespace {

// n / d rounded half away from zero (d > 0).
qint64 divideHalfAway(qint64 n, qint64 d) {
    const qint64 q = (n < 0 ? -n : n) * 2 + d;
    const qint64 r = q / (2 * d);
    return n < 0 ? -r : r;
}

constexpr qint64 kUnitsPerHaler = Money::kScale / 100;

} // namespace

namespace ReceivedInvoiceRules {

Money totalFromBase(Money nc, bool vat21) {
    if (!vat21)
        return nc.roundedToPower(2);
    // NC × 121 / 100 in haléře: units × 121 / (100 × units per haléř)
    return Money::fromUnits(divideHalfAway(nc.units() * 121, 100 * kUnitsPerHaler) * kUnitsPerHaler);
}

Money baseFromTotal(Money ncsd, bool vat21) {
    if (!vat21)
        return ncsd.roundedToPower(2);
    return Money::fromUnits(divideHalfAway(ncsd.units() * 100, 121 * kUnitsPerHaler) * kUnitsPerHaler);
}

QDate dueDate(const QDate& received, int days) {
    return received.isValid() ? received.addDays(days) : QDate();
}

std::optional<QString> rateText(const QString& typed) {
    static const QRegularExpression number(QStringLiteral("^\\d{1,10}([.,]\\d{1,5})?$"));
    const QString t = typed.trimmed();
    if (!number.match(t).hasMatch())
        return std::nullopt;
    QString out = t;
    out.replace(u',', u'.');
    if (out.toDouble() <= 0)
        return std::nullopt;
    return out;
}

std::optional<Problem> checkForWrite(const ReceivedInvoice& r) {
    if (r.cfakt.trimmed().isEmpty())
        return Problem{QStringLiteral("Není vyplněn VS"), Problem::Field::Vs};
    if (r.ucet.trimmed().isEmpty() && r.mena == QLatin1String("EUR") && !r.iban.trimmed().isEmpty()) {
        // A carrier abroad paid in EUR has no Czech account: its IBAN is checked instead.
        if (const Result<QString> i = parseIban(r.iban, QStringLiteral("Dopravce ") + r.dAdresa.trimmed());
            !i)
            return Problem{i.error(), Problem::Field::Account};
    } else {
        if (r.ucet.trimmed().isEmpty())
            return Problem{QStringLiteral("Není vyplněn účet"), Problem::Field::Account};
        if (const Result<CzechAccount> a = parseCzechAccount(r.ucet); !a)
            return Problem{a.error(), Problem::Field::Account};
    }
    if (!r.kurz.isEmpty() && !rateText(r.kurz))
        return Problem{QStringLiteral("Kurz ") + r.kurz + QStringLiteral(" není kladné číslo."),
                       Problem::Field::Rate};
    return std::nullopt;
}

} // namespace ReceivedInvoiceRules
