#pragma once
#include "common/Db.h"
#include "common/Money.h"
#include "common/RowCondition.h"

#include <QDate>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

// The two balance lists: issued invoices (fakt, amount ZAOK, dates VYSTAVENI) and received
// invoices (pri_fakt, amount NCSD, dates DATUM). An invoice is settled when its paid total
// UHRADA equals the amount; an amount in a payment order does not count as paid.
class SaldoStore {
public:
    enum class Kind { Issued, Received };
    enum Choice { All = 0, Unpaid = 1, Paid = 2 }; // "vše", "jen neuhrazené", "jen uhrazené"

    struct Selection {
        Choice choice = All;
        bool fromOn = false;
        QDate from;
        bool toOn = false;
        QDate to;
        RowCondition gridFilter; // the grid filter's fragment
    };

    struct Totals {
        Money czk;
        Money eur;
    };

    SaldoStore(Db& db, Kind kind);

    Kind kind() const { return kind_; }
    QString table() const;
    QString amountColumn() const; // ZAOK / NCSD
    QString dateColumn() const;   // VYSTAVENI / DATUM

    // The selection condition (filtrTXT): the choice, the ticked dates, the grid filter.
    RowCondition condition(const Selection& selection) const;
    // The print condition: the selection plus, when rows are marked, the group that selects
    // exactly them (issued: by invoice number, received: by key).
    RowCondition printCondition(const RowCondition& condition, const QStringList& marked) const;
    // The print program's job of the window's print button ("/SEST2", "/SEST4" or "/SEST3").
    QString printJob(bool shortForm) const;

    // Sum of the amount of CZK and of EUR invoices under the condition.
    Totals totals(const RowCondition& condition);
    // "1 234 CZK  56 EUR": whole units with thousands separators.
    static QString totalsCaption(const Totals& totals);

    // The grid's fields in display order, and the title of each ("" shows the field's name).
    QStringList gridFields() const;
    QString title(const QString& field) const;
    // The money fields of the grid (shown with two decimals) and its rate field.
    bool isAmount(const QString& field) const;
    static bool isRate(const QString& field) {
        return field.compare(QLatin1String("KURZ"), Qt::CaseInsensitive) == 0;
    }

    // The list's statement: the grid's fields and the key id (last) under the condition, in the
    // sort order (a field of the table, checked against its columns) or by default (issued: the
    // database's order, received: by CFAKTVF).
    SqlStatement listStatement(const RowCondition& condition, const QString& sortField = {},
                               bool descending = false);
    QStringList columns();

    // Whether the invoice number is drawn red: paid total differs from the amount.
    static bool isOpen(const QVariant& uhrada, const QVariant& amount);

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
