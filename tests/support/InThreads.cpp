/*
 * Each thread opens its connection, waits at a latch until every other thread has opened or
 * failed, works, then closes and unregisters its connection, while the caller runs its own step
 * before joining them all.
 */
#include "InThreads.h"

#include "TestDb.h"

#include <QSqlDatabase>

#include <latch>
#include <mutex>
#include <thread>
#include <vector>

QStringList inThreads(int n, const std::function<Db(int, const QString&)>& open,
                      const std::function<void(Db&, int)>& work, const std::function<void()>& meanwhile) {
    std::latch start(n);
    std::mutex m;
    QStringList errors;
    std::vector<std::thread> threads;
    for (int i = 0; i < n; ++i) {
        threads.emplace_back([&, i] {
            const QString name = QStringLiteral("in_thread_%1").arg(i);
            bool released = false;
            try {
                Db db = open(i, name);
                // Set before arriving, so a DbError from work() does not count this thread down a
                // second time.
                released = true;
                start.arrive_and_wait();
                work(db, i);
                db.connection().close();
            } catch (const DbError& e) {
                // A thread that could not open its connection must not keep the others waiting.
                if (!released)
                    start.count_down();
                std::lock_guard<std::mutex> g(m);
                errors << e.text();
            }
            // The Db lives only inside the try block, so it is gone before its connection is
            // unregistered, also after an error.
            QSqlDatabase::removeDatabase(name);
        });
    }
    if (meanwhile)
        meanwhile();
    for (auto& th : threads)
        th.join();
    return errors;
}

QStringList inThreads(const TestDb& t, int n, const std::function<void(Db&, int)>& work,
                      const std::function<void()>& meanwhile) {
    return inThreads(
        n, [&](int, const QString& name) { return Db(t.newConnection(name)); }, work, meanwhile);
}
