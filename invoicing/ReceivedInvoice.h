#pragma once
#include "common/Money.h"
#include "common/Result.h"

#include <QDate>
#include <QString>

#include <optional>

// The working row of a received (carrier's) invoice: one row of pri_fakt being recorded.
struct ReceivedInvoice {
    int id = 0;
    QString rok;
    int cisobj = 0;
    QString cisloc;
    QDate datum;     // received
    QDate splatnost; // due
    int splatnostDni = 60;
    QString cfakt;   // the carrier's invoice number, the variable symbol
    QString cfaktvf; // the issued invoice of the same order
    int dId = 0;     // 0: carrier typed freely
    QString dRaal;
    QString dAdresa;
    QString ucet;
    QString iban;
    QString bic;
    Money nc;   // net amount
    Money ncsd; // amount with VAT
    QString mena;
    QString kurz; // rate, as stored
    Money pc;
    QString menap;
    QString kurzp;
    Money pcczk;
    bool operator==(const ReceivedInvoice&) const = default;
};

// A carrier of the address book (dopravce), as a received invoice takes it over.
struct CarrierAccount {
    int id = 0;
    QString raal;
    QString adresa;
    QString ucet;
    QString iban;
    QString bic;
};

// The arithmetic and the checks of a received invoice; no widgets, no database.
namespace ReceivedInvoiceRules {

// "dph 21": the amount with VAT from the net amount (NC + NC × 21 / 100) and back
// (NCSD × 100 / 121), each rounded once, half away from zero, to two places; "dph 0": equal.
Money totalFromBase(Money nc, bool vat21);
Money baseFromTotal(Money ncsd, bool vat21);

// Due date: received date plus the payment days.
QDate dueDate(const QDate& received, int days);

// The rate as typed ("25,125" or "25.125") in the form the database takes ("25.125"); nullopt
// for anything but a positive decimal number.
std::optional<QString> rateText(const QString& typed);

// What stops the write, with the window's control to go to: "Není vyplněn VS" (VS), "Není
// vyplněn účet" (účet), an account that is no Czech account with a valid check (účet), a rate
// that is no number (kurz).
struct Problem {
    QString message;
    enum class Field { Vs, Account, Rate } field;
};
std::optional<Problem> checkForWrite(const ReceivedInvoice& r);

} // namespace ReceivedInvoiceRules
