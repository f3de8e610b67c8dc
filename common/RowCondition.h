#pragma once

// A row condition on one table: the "where" part that the list windows build, that travels as text
// in the filter history files and on the print program's command line, and that is run as SQL with
// bound values.
//
// The text form, and the only one the parser accepts:
//   [blanks] where <term> { <join> <term> } [ <join> <group> ]
// where
//   <term>  = true
//           | <left> <op> <right>
//   <left>  = column | MONTH(column)
//   <op>    = "=" | "<>" | "<" | ">" | "<=" | ">=" | like   (like: blanks around, a text on the right)
//   <right> = column | whole number | 'text' ('' inside) | "text" ("" inside)
//   <join>  = and | AND
//   <group> = ( column = value { or column = value } )   -- one key column, last in the condition
// A like pattern takes % and _ as wildcards; a backslash before %, _ or a backslash stands for
// that character itself: " and D_ADRESA LIKE '%50\% sleva%'".
// Columns are checked against the queried table's columns; values never become SQL text.
//
// The grid filter fragment kept by the list windows (filtrSQL1) is the same without "where":
// every term starts with its join, " and X = '1' AND Y = 2"; see parseTerms() and termsText().

#include "common/Result.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

class RowCondition {
public:
    // Like: the text matches a pattern (the grid filter's "obsahuje": "%" + value + "%").
    enum class Op { Eq, Ne, Lt, Gt, Le, Ge, Like };

    // One comparison (or the constant "true").
    // The left side is a column or MONTH(column); the right side a column, an integer or a text literal.
    struct Term {
        enum class Rhs { Column, Integer, Text };

        QString joiner;     // "and" / "AND" (as written); empty: rendered as "and"
        QString column;     // the column as spelled in the table's column list
        bool month = false; // left side is MONTH(column)
        Op op = Op::Eq;
        Rhs rhsKind = Rhs::Integer;
        QString rhsColumn; // right-side column as spelled in the column list
        qint64 integer = 0;
        QString text;              // the literal's value, unquoted
        bool doubleQuoted = false; // literal written in double quotes
        bool isTrue = false;       // the constant "true"; the other fields are unused
        bool spaced = false;       // operator written with a blank on each side: "X = 1"
        QString writtenColumn;     // spelling in the text form, when it differs from column
        QString writtenRhsColumn;  // the same for rhsColumn
    };

    // The final group of equality tests for marked rows: " AND (cfakt=9 or CFAKT='1' ...)".
    // tests[0] is the opening test; every later test has joiner "or". All test one column.
    struct Selection {
        QString joiner; // "AND" / "and" before the parenthesis
        QList<Term> tests;
    };

    // Builders used by the list windows. Each returns false and adds nothing when the column is not a
    // plain identifier (letters, digits, underscore). upperJoin chooses "AND" over "and" as the join.
    bool addTrue(bool upperJoin = false);                                                     // "true"
    bool addInteger(const QString& column, Op op, qint64 value, bool upperJoin = false);      // rok=2021
    bool addText(const QString& column, Op op, const QString& value, bool upperJoin = false); // X='a''b'
    bool addDate(const QString& column, Op op, const QDate& date, bool upperJoin = false);    // 'yyyy-mm-dd'
    bool addDateTime(const QString& column, Op op, const QDateTime& dateTime,
                     bool upperJoin = false);                                       // 'yyyy-mm-dd hh:nn:ss'
    bool addMonth(const QString& column, Op op, int month, bool upperJoin = false); // MONTH(datum)=3
    // X LIKE '%value%': the value anywhere in the column, its %, _ and backslashes taken literally.
    bool addContains(const QString& column, const QString& value, bool upperJoin = false);
    bool addColumn(const QString& column, Op op, const QString& rhsColumn,
                   bool upperJoin = false); // UHRADA<>ZAOK
    // Adds a term made by hand; false when one of its columns is not a plain identifier.
    bool addTerm(const Term& term);
    // The grid filter writes a blank on each side of the operator (" and CFAKT = '1'"): when on, the
    // builders above write their terms that way; off (the default) gives "rok=2021".
    void setSpacedOperators(bool on) { spaced_ = on; }

    // Appends the terms of another condition (e.g. the grid filter fragment), keeping their joins.
    // A selection group of `other` replaces this one's.
    void append(const RowCondition& other);

    // The marked-row group: " AND (" + keyColumn + "=" + openingValue, then for each member
    // " or " + memberColumn + "='" + value + "'", then ")". openingValue is written unquoted when it is
    // a whole number. An empty member list removes the group (no rows marked: nothing is added).
    // Returns false (group unchanged) when a column is not a plain identifier or the two name
    // different columns.
    bool setSelection(const QString& keyColumn, const QString& openingValue, const QString& memberColumn,
                      const QStringList& memberValues);
    // Sets a group made by hand: at least one test, each "column = number or text" on one column.
    bool setSelectionGroup(const Selection& group);
    void clearSelection();

    // The text form: " where rok=2021 and datum='2021-03-23' AND ..."; empty when there are no terms.
    QString text() const;
    // The terms without "where", each with its join: " and X = '1' AND Y = 2".
    QString termsText() const;

    // SQL with bound values: " WHERE `rok` = ? AND ..." (empty when there are no terms), every
    // column quoted as an identifier; binds() gives the values in order (qlonglong or QString).
    QString whereSql() const;
    // The same terms for appending to a query that already has a WHERE: " AND `rok` = ? AND ...".
    QString termsSql() const;
    QVariantList binds() const;

    bool isEmpty() const;
    const QList<Term>& terms() const { return terms_; }
    const std::optional<Selection>& selection() const { return selection_; }

    // Accepts exactly the text form above (leading blanks allowed, "where" in any case, an empty or
    // blank text as the empty condition). Every column is checked case-insensitively against
    // `columns` and kept as spelled there. Anything else is refused with the reason.
    static Result<RowCondition> parse(const QString& text, const QStringList& columns);
    // Accepts the grid filter fragment: the same terms without "where", each beginning with its join.
    static Result<RowCondition> parseTerms(const QString& text, const QStringList& columns);

    // Helpers for the text form.
    static QString opText(Op op); // "=", "<>", ..., "LIKE"
    // The like pattern that finds the value anywhere: "%" + value + "%", with a backslash before
    // every %, _ and backslash of the value.
    static QString containsPattern(const QString& value);
    static QString quoteText(const QString& value); // 'value' with ' doubled
    static bool isIdentifier(const QString& name);

private:
    static QString renderTerm(const Term& term);
    static QString termSql(const Term& term, QVariantList* binds);
    bool push(Term term, bool upperJoin);

    QList<Term> terms_;
    std::optional<Selection> selection_;
    bool spaced_ = false;
};
