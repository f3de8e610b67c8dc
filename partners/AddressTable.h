#pragma once
#include "common/Db.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// One row of an address book: column name -> value as the edit panel shows it. "id" is the key,
// empty for a row not yet written.
using AddressRow = QMap<QString, QString>;

// The SQL of one address-book table (payers, carriers): the list, writing a row, and copying a
// row's e-mail into all orders that refer to it. Table and column names come from the fixed
// lists of the stores below; every value is bound.
class AddressTable {
public:
    struct Spec {
        QString table;
        QStringList columns;    // without id
        QStringList intColumns; // written as numbers; empty = NULL (the column's default on insert)
        QString orderKey;       // obj column holding this table's id
        QString orderEmail;     // obj column holding the copied e-mail
    };

    AddressTable(Db& db, Spec spec) : db_(db), spec_(std::move(spec)) {}

    const Spec& spec() const { return spec_; }
    // Every row in the order of id.
    QList<AddressRow> list();
    // A row not yet written: empty texts, the number columns at their schema defaults.
    AddressRow newRow();
    // Inserts the row (empty id) or updates it by id; returns its id. DbError on failure.
    int save(const AddressRow& row);
    // Sets the e-mail of every order of this id, whatever its year or state; returns the rows
    // changed.
    int copyEmailToOrders(int id, const QString& email);

private:
    QVariant bindValue(const QString& column, const QString& value) const;

    Db& db_;
    Spec spec_;
};
