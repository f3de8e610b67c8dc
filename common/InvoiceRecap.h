#pragma once
#include "common/Money.h"

#include <QList>
#include <QString>

#include <optional>

// One line of an issued invoice as its totals see it: the net price in the invoice's currency
// and the VAT rate in per cent.
struct RecapLine {
    int rate = 0;
    Money base;
};

// The lines of one VAT rate: base and VAT in the invoice's currency and in CZK.
struct RecapRate {
    int rate = 0;
    Money base;
    Money vat;
    Money baseCzk;
    Money vatCzk;
};

// The VAT recapitulation and the totals of an issued invoice. The invoice's stored totals, its
// PDF and its ISDOC file all take their figures from here, so that on each of them
// base + VAT of every rate + rounding = the amount due, in the invoice's currency and in CZK.
struct InvoiceRecap {
    QList<RecapRate> rates; // highest rate first
    Money total;            // every rate's base + VAT
    Money payable;          // the amount due: total rounded to whole units, halves away from zero
    Money rounding;         // payable - total
    Money totalCzk;         // every rate's base + VAT in CZK
    Money roundingCzk;      // rounding × the rate of exchange, to the haléř
    Money payableCzk;       // totalCzk + roundingCzk

    const RecapRate* rate(int percent) const;
};

// The rule, as Czech practice has it: the VAT of a rate is computed once on that rate's base and
// rounded to the haléř, halves away from zero (not added up from the lines' own VAT); in CZK the
// rate's base is converted to the haléř and its VAT computed on the CZK base. `kurz` is the rate of
// exchange as decimal text (up to six places); a CZK invoice ignores it, its CZK figures are its
// own. A rate that cannot be read converts to zero.
//
// `payable`, when given, is the amount due an invoice already asked for (a reprint keeps it);
// the rounding is then what it takes from the total to that amount.
InvoiceRecap invoiceRecap(const QList<RecapLine>& lines, const QString& currency, const QString& kurz,
                          std::optional<Money> payable = std::nullopt);

// amount × the rate of exchange given as decimal text, rounded to the haléř half away from zero;
// nothing when the text is not a decimal number with at most six places.
std::optional<Money> convertToCzk(Money amount, const QString& kurz);
