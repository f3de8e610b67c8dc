#pragma once
#include "common/Money.h"
#include "common/Result.h"

#include <QDate>

#include <vector>

// One row of the ČNB two-week repo rate history: the rate in per cent a year, valid from its date
// until the next row's date.
struct RepoRate {
    QDate validFrom;
    Money rate;
};

// Statutory interest on a late payment between businesses (nařízení vlády č. 351/2013 Sb.): per
// year the ČNB repo rate valid on the first day of the calendar half-year in which the delay
// began, plus 8 percentage points, on the amount left, per day (actual days / 365). The rate is
// fixed for the whole delay, also when it runs into later half-years.
namespace LateInterest {

// The percentage points added to the repo rate.
Money margin();
// The flat "náklady spojené s uplatněním pohledávky" per invoice, in CZK.
Money flatCosts();

// The first day of the delay: the day after the due date.
QDate delayStart(const QDate& due);
// 1 January or 1 July of the date's year.
QDate halfYearStart(const QDate& date);
// The rate of the history valid on the date (the latest row not after it); none before the first.
std::optional<Money> repoRateOn(const std::vector<RepoRate>& history, const QDate& date);
// The yearly interest rate in per cent for an invoice due on `due`; refused with a Czech sentence
// naming the date when the history has no repo rate for it.
Result<Money> annualRate(const std::vector<RepoRate>& history, const QDate& due);
// Days from the due date to asOf (the due date itself not counted); 0 when not yet overdue.
int daysOverdue(const QDate& due, const QDate& asOf);
// amountLeft x annualRate % x days / 365, rounded half away to the haléř; zero for no amount or
// no days.
Money interest(Money amountLeft, Money annualRatePercent, int days);

} // namespace LateInterest
