#pragma once
#include "common/Db.h"

#include <QString>

#include <memory>

// A connection of its own for a worker thread, with the settings of an open one (Qt SQL
// connections belong to the thread that made them). Made, used and dropped in that thread.
class ThreadConnection {
public:
    // Throws DbError (Kind::Connect) when the copy cannot be opened.
    explicit ThreadConnection(Db& source);
    ~ThreadConnection();
    ThreadConnection(const ThreadConnection&) = delete;
    ThreadConnection& operator=(const ThreadConnection&) = delete;

    Db& db() { return *db_; }

private:
    QString name_;
    std::unique_ptr<Db> db_;
};
