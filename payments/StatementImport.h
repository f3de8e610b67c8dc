#pragma once
#include "common/Db.h"
#include "common/Result.h"
#include "common/WorkingCopy.h"
#include "common/WriteKey.h"
#include "payments/GpcReader.h"
#include "payments/StatementLoader.h"

#include <QDateTime>
#include <QMap>
#include <QString>

struct Session;

// The import of one GPC bank statement: the workstation's working table "vyp", the duplicate
// check, the matching of credits to issued invoices by variable symbol, the booking of the
// statement and its payments in one transaction, and the archive copy of the file.
//
// Match results in POPIS of the working rows (credits only): "OK" (one invoice, amount equals
// its unpaid rest), "castkaNEsouhlasiZApsano" (one invoice, another amount; booked all the same),
// both with PORCIS 2; "nenalezenVS" (no invoice or several). Items taken back by the bank:
// "stornoKredituZapsano" (a credit taken back, code 5, that matches a credit booked as a payment
// and not taken back yet: PORCIS 2, booked as a negative payment of the same invoice),
// "stornoKredituNEnalezeno" (one that matches nothing) and "stornoDebetu" (a debit taken back,
// code 4), the last two only reported.
class StatementImport {
public:
    StatementImport(Db& db, const QString& cisloPC);

    const WorkingCopy& tables() const { return tables_; }
    QString workTable() const { return tables_.table(QStringLiteral("vyp")); }

    // Reads the file and loads it into the working table (StatementLoader), refuses an unreadable
    // file or one that is not a GPC statement (working table left empty) and a statement booked
    // before (kind Failure::Conflict, the message of duplicateMessage()), then matches the items
    // taken back by the bank.
    Result<GpcStatement> load(const QString& path);

    // Books the working table: the statement's key into saldo_vypisy (so the same statement can
    // be booked only once, also by two workstations at the same moment), its items into
    // saldo_vypis, the matched payments into saldo_b, supplier payments into saldo_b_dod and the
    // paid marks of payment orders, all in one transaction. Fails with the duplicate message
    // (Failure::Conflict, nothing written) when the statement was booked meanwhile, and with a request to
    // load it again when the working table no longer holds its items; a DbError rolls everything back.
    Result<void> book(const GpcStatement& statement);
    // The booking's key (writeOnce(), a new one with every load()): booked again after a failure,
    // the statement is booked at most once; key().foundWritten() says that it had been booked.
    const WriteKey& key() const { return key_; }

    // The "byl již zpracován" text for a statement found booked, with the time it was written;
    // empty when the statement has not been booked.
    QString bookedMessage(const GpcStatement& statement);
    static QString duplicateMessage(const GpcStatement& statement, const QDateTime& zapsano);

    // One Czech line per item of the working table taken back by the bank (codes 4 and 5): the
    // symbol, amount and counter-account, and whether it is booked.
    QStringList reversalWarnings();

    // Whether load() may fill the working table by LOAD DATA LOCAL (so by default); off, it fills
    // it by multi-row statements, as it does when the client library or the server refuses.
    void setBulkLoad(bool on) { loader_.setBulkLoad(on); }
    // Whether the last load() filled the working table by LOAD DATA LOCAL.
    bool loadedInBulk() const { return loader_.loadedInBulk(); }

private:
    void matchReversals();
    // The working rows the booking writes, counted in one pass.
    struct WorkRows {
        qlonglong all = 0;
        qlonglong credits = 0;           // matched credits: payments
        qlonglong debits = 0;            // debits booked against an invoice: negative payments
        qlonglong supplierPayments = 0;  // debits of received invoices
        qlonglong orderItems = 0;        // rows naming a payment-order item
        qlonglong unmatchedPayments = 0; // payments without the key of their invoice
        qlonglong invoices = 0;          // the distinct invoices the payments are for
    };
    WorkRows countRows();
    bool moveInvoiceTotals(const WorkRows& rows);
    QMap<QString, Money> foreignRates();

    Db& db_;
    WorkingCopy tables_;
    StatementLoader loader_; // over tables_
    WriteKey key_;
};

// Moves the statement file into the archive folder: a copy of the same name (an older one is
// overwritten, the date kept), read back and compared; only then is the source deleted. Fails
// with a Czech message, the source left in place, when the copy is not complete.
Result<void> archiveStatementFile(const QString& path, const QString& archiveFolder);

// The whole "Zpracovat" of one file through the session: load, review in the print program
// ("/VYPIS" with the workstation code), the question, booking and archive, each refusal or
// final message shown through the session's dialogs. Returns true when the statement was booked.
bool processStatementFile(Session& session, const QString& path);
