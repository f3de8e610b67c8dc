#pragma once
#include "common/Db.h"
#include "common/Money.h"
#include "common/RowCondition.h"

#include <QString>
#include <QStringList>

// The SQL of the two balance lists: issued invoices (fakt, amount ZAOK, dates VYSTAVENI) and
// received invoices (pri_fakt, amount NCSD, dates DATUM), with the payments and the lines of the
// current invoice. What is selected and how it is shown is Balances'.
class SaldoStore {
public:
    enum class Kind { Issued, Received };

    struct Totals {
        Money czk;
        Money eur;
    };

    SaldoStore(Db& db, Kind kind);

    Kind kind() const { return kind_; }
    QString table() const;
    QString amountColumn() const; // ZAOK / NCSD
    QString dateColumn() const;   // VYSTAVENI / DATUM
    // The table's columns, as the grid filter checks its history lines against them.
    QStringList columns();

    // The grid's fields in display order.
    QStringList gridFields() const;

    // Sum of the amount of CZK and of EUR invoices under the condition.
    Totals totals(const RowCondition& condition);

    // The list's statement: the grid's fields and the key id (then, received, CISLOC, the key of
    // the lines) under the condition, in the sort order (a field of the table, checked against its
    // columns) or by default (issued: the database's order, received: by CFAKTVF).
    SqlStatement listStatement(const RowCondition& condition, const QString& sortField = {},
                               bool descending = false);

    // The payments of an issued invoice (every saldo_b row whose VS, zero-filled to ten
    // characters, is "0" + the number), in id order.
    SqlStatement paymentsStatement(const QString& cfakt) const;
    // The lines of an issued invoice (by CFAKT) or of a received invoice's order (by CISLOC).
    SqlStatement linesStatement(const QString& key) const;

private:
    Db& db_;
    Kind kind_;
    QStringList columns_;
};
