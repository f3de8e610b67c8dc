#pragma once
#include "common/DorvaIni.h"
#include "common/InvoiceRecap.h"
#include "common/Money.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

class Db;
struct Session;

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

// The ISDOC 6.0.2 invoice document (document type 1) in UTF-8. The firm is the supplier, the
// payer the customer; the amounts carry two decimals with a decimal point; a foreign-currency
// invoice carries every amount in CZK and, in the elements ending in "Curr", in its currency.
// Refusal when the invoice has no issue date, no lines or no UUID.
QByteArray isdocXml(const IsdocInvoiceData& invoice, const DorvaIni::FirmDetails& firm);

// The UUID of an invoice's file, derived from the firm (its IČO, else its name) and the invoice
// number: a name-based UUID (version 5), the same on every export and every workstation.
QString isdocUuid(const DorvaIni::FirmDetails& firm, const QString& cfakt);

// The invoice's data for the file. The UUID kept in fakt.ISDOC_UUID wins; an invoice without one
// gets isdocUuid, stored there on the first call. A database without that column still gets
// isdocUuid, so its files carry the same UUID before and after the column is added. Refusal when
// no invoice has that number.
class IsdocStore {
public:
    IsdocStore(Db& db, const DorvaIni::FirmDetails& firm) : db_(db), firm_(firm) {}
    IsdocInvoiceData load(const QString& cfakt);

private:
    QString uuidOf(const QString& cfakt);
    Db& db_;
    DorvaIni::FirmDetails firm_;
};

// "fa" + number + ".isdoc".
QString isdocFileName(const QString& cfakt);

// Writes the invoice's file into folder (ending with a separator) with the firm of dorva.ini, under
// a temporary name renamed when complete; returns its path.
QString writeIsdocFile(Session& session, const QString& cfakt, const QString& folder);
