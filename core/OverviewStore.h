#pragma once
#include "common/Db.h"
#include "common/Money.h"
#include "common/RowCondition.h"

#include <QDate>
#include <QList>
#include <QString>

// The sums of the overview ("Přehled"), every one added up by the server over an index; no rows
// of a table come to the program. Amounts are in CZK: EUR rows multiplied by their rate, each row
// rounded to the haléř before it is added.
class OverviewStore {
public:
    explicit OverviewStore(Db& db);

    // Profit and commission of the orders of one month (by order date).
    struct MonthSums {
        int year = 0;
        int month = 0;
        Money zisk;
        Money provize;
    };
    // Every month from `from` to `to` (whole months: the first of the first, any day of the
    // last), months without orders as zero.
    QList<MonthSums> monthSums(const QDate& from, const QDate& to);

    // Revenue of one payer: the selling prices of the orders of the period in CZK.
    struct PayerRevenue {
        int payerId = 0; // 0 for the bucket of the others
        QString name;
        Money amount;
        bool others = false; // "ostatní": every payer below the top
    };
    // The `top` payers with the highest revenue (ties by payer number), then "ostatní" with the
    // rest when there is a rest.
    QList<PayerRevenue> revenueByPayer(const QDate& from, const QDate& to, int top = 10);

    // Unpaid issued invoices (paid total differing from the amount due) by days after their due
    // date, counted from `today`: not yet due (due today or later), 1–30, 31–60, 61–90, over 90.
    enum Bucket { NotDue, Days1To30, Days31To60, Days61To90, Over90, BucketCount };
    struct AgeingBucket {
        Bucket bucket = NotDue;
        Money czk; // what is left to pay, in CZK
        int count = 0;
    };
    // Always the five buckets in order.
    QList<AgeingBucket> receivablesAgeing(const QDate& today);
    static QString bucketTitle(Bucket b);
    // The due dates of a bucket as a condition on fakt.SPLATNOST (for the balance of issued
    // invoices, together with its choice "jen neuhrazené").
    static RowCondition bucketDueDates(Bucket b, const QDate& today);

    // Unpaid received invoices due from today to today + days, per carrier.
    struct CarrierDue {
        int carrierId = 0;
        QString name;
        Money czk;
        int count = 0;
    };
    // Highest amount first (ties by carrier number).
    QList<CarrierDue> payablesDue(const QDate& today, int days = 14);
    // The due dates of that window and the carrier's number, as a condition on
    // pri_fakt (every carrier for a negative id).
    static RowCondition payablesCondition(const QDate& today, int days, int carrierId);

    // The statements the overview runs for a period, with their values (benchmarks).
    static QList<SqlStatement> statements(const QDate& from, const QDate& to, const QDate& today);

private:
    static SqlStatement monthStatement(const QDate& from, const QDate& to);
    static SqlStatement payerStatement(const QDate& from, const QDate& to, int top);
    static SqlStatement ageingStatement(const QDate& today);
    static SqlStatement payablesStatement(const QDate& today, int days);

    Db& db_;
};
