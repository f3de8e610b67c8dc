#pragma once
#include "common/Db.h"

#include <QDate>
#include <QList>
#include <QString>

// The working tables of one workstation and the way a window writes them back.
//
// A working table is an ordinary table of the shared database named "tmp" + workstation code +
// suffix (tmpDUo, tmpA2fr, see workTable()). A command drops and recreates the tables it needs,
// the window edits them, and its save writes them back to the shared tables. They are never
// dropped at the end, so a leftover of an interrupted command is simply recreated next time.
//
// Creating: every creation form below returns its statements (DROP TABLE IF EXISTS, CREATE, and
// the INSERT ... SELECT of the document's rows with the key bound); join several into one list
// and run it with Db::batch(). Creation is DDL, which commits implicitly: never run it inside a
// Db::Transaction.
//
//   WorkingCopy wc(session.db, session.cisloPC);
//   session.db.batch(wc.orderHeader(cisloc) + wc.loadingStops(cisloc) + wc.unloadingStops(cisloc)
//                    + wc.loadingDisplay() + wc.unloadingDisplay());
//   model->setTable(wc.table("o"));
//
// Writing back: see WriteBack below.
class WorkingCopy {
public:
    // cisloPC has been checked at start (isValidWorkstationCode); anything else throws.
    explicit WorkingCopy(QString cisloPC);

    const QString& cisloPC() const { return cisloPC_; }
    // "tmp" + code + suffix, for a model's setTable() or a statement of the caller's own.
    QString table(const QString& suffix) const;
    // The same, quoted as an identifier for SQL text: `tmpDUo`.
    QString sqlTable(const QString& suffix) const;

    // --- Orders ------------------------------------------------------------------------------
    // "o": the order header, the columns of obj in obj's order, no key and no auto-increment
    // (CREATE TABLE ... SELECT). With a cisloc the one row of that order is copied in, its id
    // kept (a correction writes it back under the same id); without one the table is empty and
    // the editor inserts the new row with id 0.
    QList<SqlStatement> orderHeader(const QString& cisloc = {}) const;
    // "on" / "ov": the loading / unloading stops, CREATE TABLE ... LIKE obj_nakla / obj_vykla
    // (key and auto-increment included), with the order's rows when a cisloc is given.
    QList<SqlStatement> loadingStops(const QString& cisloc = {}) const;
    QList<SqlStatement> unloadingStops(const QString& cisloc = {}) const;
    // "on2" / "ov2": the editor's display tables, LIKE obj_nakla / obj_vykla, empty.
    QList<SqlStatement> loadingDisplay() const;
    QList<SqlStatement> unloadingDisplay() const;

    // --- Invoices ----------------------------------------------------------------------------
    // "f" as the issued-invoice header: columns of fakt, no key; the rows of one invoice number
    // when cfakt is given (a correction), else empty.
    QList<SqlStatement> issuedInvoiceHeader(const QString& cfakt = {}) const;
    // "f" as the received-invoice header: columns of pri_fakt, no key, empty. (The same name as
    // the issued header: whichever command runs recreates it with the structure it needs.)
    QList<SqlStatement> receivedInvoiceHeader() const;
    // "fr": the invoice lines, columns of fakt_rad with the lines of cfakt when given, then the
    // column CISLOZ CHAR(4) NOT NULL DEFAULT '' placed after id ("č. OBJ" of the invoice
    // window). WriteBack::dropLineMark() removes CISLOZ again before the lines go back.
    // Without orderMark the table is a plain copy of fakt_rad's columns (lines made and written
    // back in one go, as the price correction of an order with per-stop prices does:
    // w.recreate(wc.invoiceLines({}, false)); w.add("INSERT INTO ... fr ..."); w.copyBack("fr", ...)).
    QList<SqlStatement> invoiceLines(const QString& cfakt = {}, bool orderMark = true) const;

    // --- Payments ----------------------------------------------------------------------------
    // "pri": received invoices to pay, LIKE pri_fakt, filled with the rows still to pay
    // (NCSD - UHRADA > 0) in `currency` that fall due on or before dueBy.
    QList<SqlStatement> paymentsToOrder(const QDate& dueBy,
                                        const QString& currency = QStringLiteral("CZK")) const;
    // "pri2": per received invoice (PORCIS) the sum CA2 of the payment-order amounts not yet
    // paid (saldo_prikaz rows without DATUMUHR).
    QList<SqlStatement> orderedAmounts() const;
    // "pri9": PC and CISLOC of the "pri" rows whose PC is not 0 (the amounts entered so far).
    QList<SqlStatement> enteredAmounts() const;
    // "vyp": the bank statement being imported, LIKE saldo_vypis, empty.
    QList<SqlStatement> bankStatement() const;

    // --- Print program -----------------------------------------------------------------------
    // "pdf": one document on its way into doklady, columns of doklady, no rows.
    QList<SqlStatement> documentUpload() const;

    // DROP TABLE IF EXISTS for one suffix (e.g. "pri2" once it has been used).
    SqlStatement drop(const QString& suffix) const;

private:
    QList<SqlStatement> copyOf(const QString& suffix, const QString& realTable, bool like,
                               const QString& keyColumn, const QString& key) const;

    QString cisloPC_;
};

// One window's write-back to the shared tables, run so that it either happens as a whole or
// not at all.
//
// A write-back has two phases:
//  1. DDL on this workstation's working tables (removing the stops' key, dropping CISLOZ,
//     recreating a working table): run first, each statement on its own, because MySQL commits
//     implicitly on DDL. Every step here can be repeated: a save that failed and is tried again
//     finds the key already gone and goes on.
//  2. DML, in the order added, inside one START TRANSACTION ... COMMIT. Shared tables and the
//     working tables (InnoDB) change together: when any statement fails, everything of this
//     phase is rolled back (also the numbering row of cisdokl and the ids set to 0) and the
//     DbError goes to the caller. DDL is refused here (std::logic_error), so nothing can commit
//     half a write-back.
//
// The save of a new order ("Zapsat", Tag 0), for example:
//
//   WorkingCopy wc(db, cisloPC);
//   WriteBack w(wc);
//   w.dropStopKey("on");                    // id becomes a plain INT NOT NULL, no primary key
//   w.dropStopKey("ov");
//   w.add("INSERT INTO cisdokl (ROK, TYPD, CISLO0, CISLOPC) VALUES (?, 'OBJ', 1, ?)", {rok, cisloPC});
//   w.add("UPDATE " + wc.sqlTable("o") + " SET cisobj=@CisDo, rok=?, cisloc=?*100000+@CisDo", {rok, rok});
//   for (auto s : {"on", "ov"})             // stops always get new ids
//       w.add("UPDATE " + wc.sqlTable(s) + " SET cisobj=@CisDo, id=0, rok=?, cisloc=?*100000+@CisDo",
//             {rok, rok});
//   w.copyBack("o", "obj");                 // INSERT INTO obj SELECT * FROM tmpDUo
//   w.copyBack("on", "obj_nakla");
//   w.copyBack("ov", "obj_vykla");
//   w.run(db);                              // throws DbError; then nothing was written
//
// A correction first deletes the order's rows (w.add("DELETE FROM obj WHERE cisloc=?", {cisloc})
// and the same for the stops) and sets @CisDo to its CISOBJ instead of numbering. The header row
// of "o" keeps the id it carries: 0 for a new order (the server assigns one), the order's own id
// for a correction.
class WriteBack {
public:
    explicit WriteBack(const WorkingCopy& tables);

    // --- Phase 1 (DDL) -----------------------------------------------------------------------
    // A stop table created LIKE its real table ("on", "ov") keeps the key and auto-increment of
    // id; this makes id a plain INT(11) NOT NULL first column without a primary key, so that its
    // rows can all be given id 0 ("CHANGE COLUMN id id INT(11) NOT NULL FIRST, DROP PRIMARY KEY").
    // Skipped when the table has no primary key any more.
    void dropStopKey(const QString& suffix);
    // Drops CISLOZ from the invoice lines "fr" (skipped when it is gone already).
    void dropLineMark();
    // Runs a creation form of WorkingCopy (e.g. recreating "fr" empty before new lines go in).
    void recreate(const QList<SqlStatement>& creationForm);

    // --- Phase 2 (DML, one transaction) ------------------------------------------------------
    void add(const QString& sql, const QVariantList& binds = {});
    void add(const SqlStatement& statement);
    // INSERT INTO realTable SELECT * FROM the working table: relies on the working table having
    // the real table's columns in its order, which every creation form above guarantees.
    void copyBack(const QString& suffix, const QString& realTable);

    // Runs phase 1, then phase 2 in one transaction. A DbError of phase 1 leaves the shared
    // tables untouched; one of phase 2 rolls the whole phase back. Either is thrown on, except a
    // conflict with a concurrent transaction, after which phase 2 runs again (retryOnConflict):
    // so its statements must set every session variable they use themselves. Never inside an
    // open Db::Transaction (std::logic_error): its DDL would commit that transaction.
    void run(Db& db) const;

    // The statements as they will run (for tests and for reading).
    const QList<SqlStatement>& transactional() const { return dml_; }

private:
    struct Step {
        enum class Kind { DropKey, DropColumn, Statement } kind;
        QString table;  // DropKey, DropColumn: the working table
        QString column; // DropColumn
        SqlStatement statement;
    };

    WorkingCopy tables_;
    QList<Step> ddl_;
    QList<SqlStatement> dml_;
};

// Whether a statement is DDL (CREATE, DROP, ALTER, RENAME, TRUNCATE), i.e. commits implicitly.
bool isImplicitCommit(const QString& sql);
