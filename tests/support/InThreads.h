#pragma once
#include "common/Db.h"

#include <QString>
#include <QStringList>

#include <functional>

class TestDb;

// Runs work(db, i) for i = 0 .. n-1, each in a thread of its own on a connection of its own
// opened by open(i, connectionName), all released at one moment once every connection is open;
// meanwhile() runs in the calling thread before the threads are joined. Returns the texts of the
// DbErrors the threads ended with (empty when every thread got to its end).
QStringList inThreads(int n, const std::function<Db(int, const QString&)>& open,
                      const std::function<void(Db&, int)>& work, const std::function<void()>& meanwhile = {});
// The same, each connection a new one to the test's database.
QStringList inThreads(const TestDb& t, int n, const std::function<void(Db&, int)>& work,
                      const std::function<void()>& meanwhile = {});
