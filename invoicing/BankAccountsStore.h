#pragma once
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
    QString kurz; // decimal text: "25.125" as read or stored, as shown "25,125"
    bool operator==(const BankAccountRow&) const = default;
};

// All SQL of "Baknovní účty, měna, kurz": the rows of faktbu in id order, the widths of its
// columns, and the table written back as a whole.
class BankAccountsStore {
public:
    explicit BankAccountsStore(Db& db) : db_(db) {}

    // The rate without trailing zeros ("25.125", "1").
    QList<BankAccountRow> load();

    // The number of characters the column holds, as the schema gives it (0 when unknown).
    int width(const QString& column);

    // Makes faktbu exactly the given rows in one transaction: stored rows updated, rows gone
    // deleted, new rows inserted; the values as they stand, an empty rate as none. DbError on a
    // database failure.
    void save(const QList<BankAccountRow>& rows);

private:
    Db& db_;
};
