#include "core/services/SqlDates.h"

QString dateToSql(const QDate& date) {
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString dateTimeToSql(const QDateTime& dateTime) {
    return dateTime.isValid() ? dateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

int yearOf(const QDate& date) {
    return date.isValid() ? date.year() : 0;
}

int monthOf(const QDate& date) {
    return date.isValid() ? date.month() : 0;
}
