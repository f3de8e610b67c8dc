#pragma once
#include "common/Money.h"
#include "common/Result.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

// One item ("075" line) of a GPC bank statement, with the text of the last "078" line after it.
struct GpcItem {
    QString ucet;         // counter-account, as in the file
    QString cisloDokladu; // the bank's transaction number
    Money castka;         // the amount (the file holds haléře)
    QString typ;          // "2" credit, "1" debit
    QString vs;           // variable symbol, ten characters zero-filled
    QString kodBanky;
    QString ksym;
    QString ssymb;
    QString nazevPlatce;
    QString menaKod; // ISO 4217 numeric code as in the file ("203", "978", ...)
    QDate datumUhr;  // always a date: a statement with an item without one is refused
    QString p078;
};

// A GPC statement: the header ("074", first line) and its items in file order.
struct GpcStatement {
    QString ucet;      // the own account without leading zeros (empty for all zeros)
    QString cisloText; // the statement number as the file holds it
    int cislo = 0;     // the same, as a number
    QDate datum;       // the statement date
    QList<GpcItem> items;
};

// Reads the GPC format of Czech banks' electronic statements: fixed positions, Windows-1250
// unless a byte-order mark names a Unicode form, lines ended by CR LF, CR or LF. A line shorter
// than a field gives a shorter or empty value. Further "074" headers and every other record type
// are skipped; a "078" line before the first item changes nothing. Every item's amount and date
// and the header's date (where it has one) are checked before the statement is returned: one
// that is not an amount or a date refuses the whole statement, naming the line, field and text.
class GpcReader {
public:
    // The refusal of a file that is not a GPC statement.
    static QString unknownStructure() { return QStringLiteral("soubor má neznámou strukturu"); }

    static Result<GpcStatement> parse(const QByteArray& bytes);
    // The file's text in lines (byte-order mark honoured), without their ends.
    static QStringList lines(const QByteArray& bytes);
    // "ddmmyy" as 20yy-mm-dd; invalid for anything else.
    static QDate date(QStringView ddmmyy);
};

// The bytes of a statement file; a file that cannot be read is refused with its Czech reason.
Result<QByteArray> readGpcBytes(const QString& path);
