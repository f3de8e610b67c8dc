#pragma once
#include "partners/VatRegisterStore.h"

#include <QHash>
#include <QList>
#include <QString>

class VatRegisterCheck;
class Db;
class Dialogs;

// The VAT register check of a payment-order batch: the domestic carriers (a DIČ "CZ…" in
// dopravce) of the rows to pay now, each with the reasons to warn of paying it (an unreliable
// payer; an account it has not published with an invoice above the limit). SQL on this
// workstation's list ("tmp" + code + "pri") and dopravce.
class BatchVatCheck {
public:
    BatchVatCheck(Db& db, QString listTable) : db_(db), table_(std::move(listTable)) {}

    struct Warning {
        QString dic;
        QString supplier; // D_ADRESA of its first row
        QString reason;   // the reasons, one sentence per line
        QString state;    // "ověřeno 3.1.2027" / "neověřeno"
        QList<int> ids;   // its rows in the list
    };
    // The carriers to ask about, in the list's order. Asks the register once for all of them.
    QList<Warning> warnings(VatRegisterCheck& check);
    // Leaves a carrier out of the batch: the amount to pay now of its rows becomes 0.
    void leaveOut(const Warning& w);
    // Asks "Zaplatit přesto?" of each carrier (a warning box with its name and the reasons,
    // Yes and No); No leaves it out. The answers, to be stored with the batch.
    QList<VatRegisterStore::Consent> ask(Dialogs& dialogs, const QString& caption,
                                         const QList<Warning>& warnings);
    // The reason of every row warned of, by row id (for the grid's red rows).
    static QHash<int, QString> reasonsById(const QList<Warning>& warnings);
    // Who answers: the user of this computer (USERNAME, else USER).
    static QString currentUser();

private:
    Db& db_;
    QString table_; // quoted name
};
