#include "payments/PaymentOrder.h"

#include "common/DorvaIni.h"

namespace PaymentOrder {

Result<void> checkPayDate(const QDate& payDate) {
    if (payDate.dayOfWeek() >= 6)
        return Result<void>::fail(QStringLiteral("chybné datum úhrady (víkend)"));
    return Result<void>::ok();
}

QString bankFileBaseName(const QString& bankFolder, const QString& bankCode, const QDateTime& now) {
    return DorvaIni::withSeparator(bankFolder) + bankCode + u'_' +
           now.toString(QStringLiteral("yyMMdd_HHmm"));
}

QString sumText(Money sum) {
    return sum.toCzech(2);
}

QString confirmationText(int count, Money sum, const QString& currency, const QString& payDateText,
                         const QString& bankName) {
    return QStringLiteral("počet ") + QString::number(count) + QStringLiteral(" částka ") + sumText(sum) +
           QStringLiteral("  ") + currency + QStringLiteral("\rdatum ") + payDateText +
           QStringLiteral("\rbanka ") + bankName;
}

} // namespace PaymentOrder
