#pragma once
#include "partners/AddressTable.h"

#include <optional>

struct Session;

// One showing of an address book without widgets: the list, the row being edited ("Opravit",
// "Přidat"), "Zapsat", "Zpět" in the panel, and ">" (the e-mail into all orders).
class AddressBook {
public:
    AddressBook(Session& session, AddressTable::Spec spec);
    virtual ~AddressBook() = default;

    // Reads the list again.
    void load();
    const QList<AddressRow>& rows() const { return rows_; }
    // The table the book keeps its rows in ("platce", "dopravce").
    const QString& tableName() const { return table_.spec().table; }
    // The list row of the id, -1 when there is none.
    int rowOf(int id) const;

    // "Opravit" on a list row (false when there is no such row), "Přidat" a new empty row.
    bool beginCorrect(int row);
    void beginAdd();
    bool editing() const { return editing_; }
    const AddressRow& edited() const { return edited_; }

    // "Zapsat": writes the panel's values into the edited row and ends the edit; returns the
    // row's id. A database error (DbError) leaves the edit open.
    virtual int save(const AddressRow& values);
    // Whether the panel's values differ from the row as the edit began.
    bool changed(const AddressRow& values) const;
    // "Zpět" in the panel: forgets the edit.
    virtual void cancel();

    // ">": asks, and on Yes sets the e-mail of every order of this id. True when it was done.
    bool copyEmailToOrders(int id, const QString& email);

protected:
    Session& session_;
    AddressTable table_;

private:
    QList<AddressRow> rows_;
    AddressRow edited_;
    bool editing_ = false;
};
