#pragma once
#include "common/Db.h"

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

// The text of a LOAD DATA LOCAL INFILE handed to the client library from memory, piece by piece,
// while another thread may still be writing it: the server reads the first rows while the later
// ones are made, and no file is written.
class InfileStream {
public:
    // The writing side (any thread): a piece of the text, and its end. Every writer must end the
    // text, also when it gives up: the reading side waits for it.
    void append(QByteArray piece);
    void finish();

    // The reading side: up to size bytes into out, waiting for the writer; 0 at the end.
    qsizetype read(char* out, qsizetype size);

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<QByteArray> pieces_;
    qsizetype offset_ = 0; // of the first piece, read already
    bool finished_ = false;
};

// Ends the stream's text however the writer's scope is left.
class InfileStreamEnd {
public:
    explicit InfileStreamEnd(InfileStream& stream) : stream_(stream) {}
    ~InfileStreamEnd() { stream_.finish(); }
    InfileStreamEnd(const InfileStreamEnd&) = delete;
    InfileStreamEnd& operator=(const InfileStreamEnd&) = delete;

private:
    InfileStream& stream_;
};

// Runs a LOAD DATA LOCAL INFILE statement, made by statement() from the file name to put in it,
// with the stream as the file's text. False, with nothing run, when the connection's client
// library cannot take the text from memory (another driver or library) or the connection has to
// be opened anew first; a DbError as from Db::exec when the server refuses the statement.
bool loadDataFromStream(Db& db, const std::function<QString(const QString& fileName)>& statement,
                        InfileStream& stream);
