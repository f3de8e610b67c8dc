#pragma once
#include "common/Result.h"
#include "invoicing/BankAccountsStore.h"

#include <QList>

struct Session;

// One opening of "Baknovní účty, měna, kurz": the rows of faktbu as the grid shows them and the
// current cell. No widgets: the window TFucty shows these values, writes back what the user typed,
// and calls one method per event.
class BankAccountsEditor {
public:
    // The grid's columns, in their order.
    enum Column { BANKA, UCET, IBAN, BIC, MENA, KURZ, ColumnCount };

    BankAccountsEditor(Session& session, BankAccountsStore& store);

    // The window's showing: the stored rows (the rate as shown, "25,125"), the first one current.
    void begin();
    // "Uložit": the rows stored as a whole; true when they were (the window closes). Rows that
    // fail check() are refused with its message in an error box and nothing is stored.
    bool save();
    // "kurz ČNB": today's fixing of the Czech National Bank into the EUR row (not yet stored);
    // without an EUR row or with a failed fetch an error box, the rate as it was.
    void fetchCnbRate();
    // Insert: a new empty row below the current one, current itself.
    void insertRow();
    // Down: on the last row a new row as Insert adds it; true when it did (the key is taken).
    bool down();
    // Ctrl+Delete: the current row removed after "Smazat záznam?".
    void deleteRow();

    // Rows typed, added, fetched or deleted since begin() that no "Uložit" has stored.
    bool hasUnsavedChanges() const { return rowsToStore() != begun_; }

    // The rows to store: a row added and left empty is none.
    QList<BankAccountRow> rowsToStore() const;
    // Why the rows cannot be stored (no currency, a currency twice, a rate that is not a number,
    // a text longer than its column, as the schema gives its width); empty result when they can.
    Result<void> check(const QList<BankAccountRow>& rows) const;

    // What the window shows.
    QList<BankAccountRow> rows;
    int currentRow = -1;
    int currentColumn = BANKA;

private:
    Session& session_;
    BankAccountsStore& store_;
    QList<BankAccountRow> begun_; // the rows begin() showed
};
