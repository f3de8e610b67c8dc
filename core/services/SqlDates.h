#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>

// "yyyy-mm-dd"; empty for an invalid date.
QString dateToSql(const QDate& date);
// "yyyy-mm-dd hh:nn:ss" (24-hour clock); empty for an invalid date-time.
QString dateTimeToSql(const QDateTime& dateTime);
// Year and month (1-12) of a date; 0 for an invalid date.
int yearOf(const QDate& date);
int monthOf(const QDate& date);
