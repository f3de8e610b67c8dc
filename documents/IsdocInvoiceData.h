#pragma once
#include "common/InvoiceRecap.h"
#include "common/Money.h"

#include <QDate>
#include <QList>
#include <QString>

// An amount of an issued invoice in its own currency (curr) and in CZK (local). For a CZK
// invoice both are the same; for a foreign one local is curr times the invoice's rate, rounded
// to haléře by the server's DECIMAL arithmetic.
struct IsdocAmount {
    Money curr;
    Money local;
};

struct IsdocLine {
    QString cisloc; // the order the line invoices
    QString text;
    int rate = 0; // VAT in per cent
    IsdocAmount base;
    IsdocAmount vat;
    IsdocAmount total;
};

// One issued invoice (fakt with its fakt_rad lines) as the e-invoice file needs it.
struct IsdocInvoiceData {
    QString number;
    QString uuid;
    QDate issued;
    QDate taxPoint; // the date of the taxable supply; may be null
    QDate due;
    QString currency;
    QString rate; // decimal text of KURZ, trailing zeros removed
    QString ico;
    QString dic;
    QString name1;
    QString name2;
    QString street;
    QString postcode;
    QString town;
    QList<IsdocLine> lines;
    // The recapitulation per rate, the total, the rounding and the amount due (the invoice's ZAOK),
    // computed from the lines as the invoice's PDF computes them.
    InvoiceRecap recap;
    QString bank;
    QString account; // "prefix-number/code" as printed
    QString iban;
    QString bic;

    bool foreign() const { return currency != QLatin1String("CZK"); }
};
