#pragma once
#include "common/Result.h"

#include <QList>
#include <QString>

class Db;

// One row of faktbu: the firm's account printed on invoices of a currency and its rate to CZK.
struct BankAccountRow {
    int id = 0; // 0 for a row not yet stored
    QString banka;
    QString ucet;
    QString iban;
    QString bic;
    QString mena;
    QString kurz; // decimal text as typed or read ("25.125", "25,125")
};

// All SQL of "Baknovní účty, měna, kurz": the rows of faktbu in id order and the table written
// back as a whole.
class BankAccountsStore {
public:
    explicit BankAccountsStore(Db& db) : db_(db) {}

    QList<BankAccountRow> load();

    // Why the rows cannot be stored (a currency twice or missing, a rate that is not a number,
    // a text longer than its column, as the schema gives its width); empty result when they can.
    Result<void> check(const QList<BankAccountRow>& rows);

    // Makes faktbu exactly the given rows in one transaction: stored rows updated, rows gone
    // deleted, new rows inserted. Refuses rows that fail check(); DbError on a database failure.
    Result<void> save(const QList<BankAccountRow>& rows);

private:
    Db& db_;
};
