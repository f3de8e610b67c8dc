#include "core/OrderListSums.h"

#include "core/ThreadConnection.h"

#include <memory>

namespace {

// The worker's connection, made in the worker's thread on its first request.
class SumsWorker : public QObject {
public:
    explicit SumsWorker(Db& source) : source_(source) {}
    ~SumsWorker() override = default;

    Db& db() {
        if (!connection_)
            connection_ = std::make_unique<ThreadConnection>(source_);
        return connection_->db();
    }

private:
    Db& source_;
    std::unique_ptr<ThreadConnection> connection_;
};

} // namespace

OrderListSums::OrderListSums(Db& db, QObject* parent) : QObject(parent), db_(db) {}

OrderListSums::~OrderListSums() {
    if (!worker_)
        return;
    // The connection is dropped in the thread it belongs to, before its loop ends (a call only
    // queued there could be left unrun by quit()).
    QMetaObject::invokeMethod(
        worker_, [w = worker_] { delete w; }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
}

void OrderListSums::ask(int number, const RowCondition& condition) {
    newest_ = number;
    if (!worker_) {
        worker_ = new SumsWorker(db_);
        worker_->moveToThread(&thread_);
        thread_.setObjectName(QStringLiteral("soucty"));
        thread_.start();
    }
    auto* worker = static_cast<SumsWorker*>(worker_);
    QMetaObject::invokeMethod(
        worker,
        [this, worker, number, condition] {
            if (number != newest_)
                return; // a newer rebuild asked meanwhile
            try {
                const OrderList::Sums sums = OrderList::sumsOn(worker->db(), condition);
                QMetaObject::invokeMethod(this, [this, number, sums] { Q_EMIT ready(number, sums); });
            } catch (const DbError& e) {
                QMetaObject::invokeMethod(this, [this, number, e] { Q_EMIT failed(number, e); });
            }
        },
        Qt::QueuedConnection);
}
