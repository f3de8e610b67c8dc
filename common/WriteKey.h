#pragma once
#include <QString>

#include <functional>

class Db;
class Dialogs;

// The key of one write a user starts from a window (a payment, an invoice, a payment-order batch,
// a statement booking, an order save). It is made once when the action starts, kept while the
// same action is tried again, and stored with the head row the write inserts, in the unique
// column KLIC_ZAPISU of its table. So after a broken connection the program can look up whether
// the write reached the database, and a repeat of a write that was done is not booked again.
class WriteKey {
public:
    // A new key (a UUID).
    WriteKey();

    const QString& text() const { return text_; }
    // A new key for the next action.
    void renew();

    // After writeOnce(): true when the write had already been done under this key (found after a
    // broken connection, or a repeat of a write that was done): nothing was written now, and the
    // user is told writtenText().
    bool foundWritten() const { return foundWritten_; }

    static QString column() { return QStringLiteral("KLIC_ZAPISU"); }
    static QString writtenText() { return QStringLiteral("Zápis byl proveden."); }
    static QString notWrittenText() { return QStringLiteral("Zápis nebyl proveden, akci zopakujte."); }
    // When not even a new connection can tell.
    static QString unknownText();

private:
    friend void writeOnce(Db& db, WriteKey& key, const QString& table, const std::function<void()>& write);
    QString text_;
    bool foundWritten_ = false;
};

// Runs `write` under the key: one complete write (its own transaction, retries on conflicts
// included) that stores key.text() in the column KLIC_ZAPISU of a row of `table` (a name from a
// fixed list).
//  - A key already in the table: the write is not run again (foundWritten()). A connection that
//    broke before the write is opened again first.
//  - The write fails: the key is looked up, after a broken connection on a new one (a locking
//    read, so it waits for a transaction of the old connection that still holds the row). Found:
//    the write was done (foundWritten(); also when the unique key refused a repeat). Not found
//    after a broken connection: DbError with notWrittenText(). Not found after another error: that
//    error. No new connection: DbError with unknownText().
// Never inside an open Db::Transaction (std::logic_error): the write's transaction is its own.
void writeOnce(Db& db, WriteKey& key, const QString& table, const std::function<void()>& write);

// Whether a row of `table` carries the key.
bool isWritten(Db& db, const WriteKey& key, const QString& table);

// Tells the user "Zápis byl proveden." when writeOnce() found the write done before.
void tellFoundWritten(Dialogs& dialogs, const WriteKey& key, const QString& caption);
