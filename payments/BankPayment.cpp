#include "payments/BankPayment.h"

qint64 halereValue(Money amount) {
    const qint64 h = amount.roundedToPower(2).units() / (Money::kScale / 100);
    return h < 0 ? -h : h;
}

QString halere(Money amount) {
    return QString::number(halereValue(amount));
}
