#pragma once
#include "common/Db.h"
#include "core/OrderList.h"

#include <QObject>
#include <QThread>

#include <atomic>

// The sums of the order list (profit, commission, count) read on a connection of their own in
// a thread of their own, so that they run on the server while the main connection reads the
// first page and the window paints it: the sums scan most of the year, the page a few rows.
// Each request carries a number; a request overtaken by a newer one is skipped unread, and only
// the newest number's answer is worth showing. The thread and its connection are made on the
// first request.
class OrderListSums : public QObject {
    Q_OBJECT
public:
    explicit OrderListSums(Db& db, QObject* parent = nullptr);
    ~OrderListSums() override;

    void ask(int number, const RowCondition& condition);

Q_SIGNALS:
    // In the thread that made this object.
    void ready(int number, const OrderList::Sums& sums);
    // The statement failed (error) or its own connection could not be opened (error with kind
    // Connect; the caller then reads the sums on its own connection).
    void failed(int number, const DbError& error);

private:
    Db& db_;
    QThread thread_;
    QObject* worker_ = nullptr; // lives in thread_
    std::atomic<int> newest_{0};
};
