#pragma once
#include "common/Db.h"
#include "common/RowCondition.h"

#include <QList>
#include <QString>

// What a caller asks of the pick-list dialog TFhledat: the mode, the caption and, for the modes
// 11 to 16, the column to list and the condition on the listed rows.
//
//   Mode  lists                              nazev                                 result
//    0    carriers   dopravce                raal # adresa # email # telefon        id
//    1    places     mista                   adresa + three blanks + adr2           id
//    2    date texts datum2_n                N_DATUM2                               id
//    4    goods      typzbozi                POPIS                                  the text
//    5    payers     platce                  adresa # ico                           id
//   11    orders     obj        (condition)  the column sloup, by CISLOC descending id
//   12    issued invoices fakt  (condition)  sloup, by sloup                        id
//   13    received invoices pri_fakt (cond.) sloup, by sloup                        id
//   15    carriers   dopravce   (condition)  sloup, by sloup                        id
//   16    this workstation's "pri" working table (condition)  sloup, by sloup       id
// The modes up to 10 are sorted by their text and their rows may be deleted ("smazat").
struct PickRequest {
    int mode = 0;
    QString caption;        // e.g. "    vyhledat partnera", "    vyhledat v " + column title
    QString sloup;          // modes 11-16: a field of the caller's own grid
    RowCondition condition; // modes 11-16: the caller's row condition, values bound; may be empty
};

// The pick-list as a service: windows and logic that need the user to pick a row take a Picker&
// (TFhledat in the program, a scripted one in tests).
class Picker {
public:
    virtual ~Picker() = default;
    // Shows the list modally. The result (vyhl): the chosen row's id as text, in mode 4 the
    // chosen text itself; empty when nothing was taken ("zpět", the close box, an empty list).
    virtual QString pick(const PickRequest& request) = 0;
};

// The rows of the pick-list and what can be done with them; no widgets here.
class PickList {
public:
    struct Row {
        QString id;
        QString nazev;
    };

    PickList(Db& db, QString cisloPC);

    // Prepares the list for one showing. Refuses (Refusal) a mode not in the table above, and in
    // the modes 11 to 16 a column that the listed table does not have.
    void start(const PickRequest& request);
    int mode() const { return request_.mode; }
    const QString& caption() const { return request_.caption; }
    // "smazat" is offered for the modes up to 10 only.
    bool canDelete() const { return request_.mode <= 10; }

    // Reads the list afresh and keeps the rows whose nazev holds the phrase (both in Czech upper
    // case; an empty phrase keeps every row). DbError when the query fails.
    void fetch(const QString& phrase);
    const QList<Row>& rows() const { return rows_; }
    // The result for one row: its id, in mode 4 its nazev; empty for a row that is not there.
    QString resultOf(int row) const;
    // Deletes the row from the mode's table by its id (no question: the window asks first) and
    // reads the list again with the same phrase. Refused in the modes above 10.
    void remove(int row);
    // Forgets the rows and the phrase (the dialog closes).
    void close();

    static bool matches(const QString& nazev, const QString& phrase);
    // The list query of the current request.
    SqlStatement statement() const;

private:
    QString table() const;

    Db& db_;
    QString cisloPC_;
    PickRequest request_;
    QString column_; // sloup as spelled in the table
    QString phrase_;
    QList<Row> rows_;
};
