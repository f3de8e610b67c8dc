#pragma once
#include "core/OverviewStore.h"

#include <QDate>
#include <QList>
#include <QString>

class Clock;

// Where the overview's bars lead: the lists the main program opens, already narrowed.
class OverviewLinks {
public:
    virtual ~OverviewLinks() = default;
    // The main window's order list of that month.
    virtual void showOrdersOfMonth(int year, int month) = 0;
    // "Saldo VF" with its choice "jen neuhrazené" and these due dates (a condition on fakt);
    // `title` names what is listed.
    virtual void showReceivables(const RowCondition& dueDates, const QString& title) = 0;
    // "Saldo PF" with its choice "jen neuhrazené" and this condition on pri_fakt.
    virtual void showPayables(const RowCondition& condition, const QString& title) = 0;
};

// The overview "Přehled": the period (a year, or whole months from–to), the four sets of sums
// read for it and what a click on a bar opens. No widgets.
class Overview {
public:
    static constexpr int kTopPayers = 10;
    static constexpr int kPayableDays = 14;

    Overview(Db& db, const Clock& clock);

    // The period: a year, or the months from `fromMonth` to `toMonth` (any day of each).
    bool byYear = true;
    int year = 0;
    QDate fromMonth;
    QDate toMonth;

    // Reads every sum for the period. Refuses (Refusal) a period that ends before it begins.
    void refresh();

    // The first day of the period and the last.
    QDate periodStart() const;
    QDate periodEnd() const;
    // "rok 2024", "1/2024–6/2024".
    QString periodText() const;

    // The months of the period; previous() holds the same months a year earlier, index by index.
    const QList<OverviewStore::MonthSums>& months() const { return months_; }
    const QList<OverviewStore::MonthSums>& previous() const { return previous_; }
    const QList<OverviewStore::PayerRevenue>& payers() const { return payers_; }
    const QList<OverviewStore::AgeingBucket>& ageing() const { return ageing_; }
    const QList<OverviewStore::CarrierDue>& payables() const { return payables_; }
    // The day the ageing and the payables were counted from.
    QDate today() const { return today_; }

    // "3/2024"
    static QString monthTitle(int year, int month);

    // A click on a bar: the month's orders, a bucket's invoices, a carrier's invoices due. An
    // index out of range opens nothing.
    // The month of the line of the year before with `previousYear`.
    void openMonth(int index, OverviewLinks& links, bool previousYear = false) const;
    void openBucket(int index, OverviewLinks& links) const;
    void openPayable(int index, OverviewLinks& links) const;

private:
    OverviewStore store_;
    const Clock& clock_;
    QDate today_;
    QList<OverviewStore::MonthSums> months_;
    QList<OverviewStore::MonthSums> previous_;
    QList<OverviewStore::PayerRevenue> payers_;
    QList<OverviewStore::AgeingBucket> ageing_;
    QList<OverviewStore::CarrierDue> payables_;
};
