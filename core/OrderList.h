#pragma once
#include "common/Db.h"
#include "common/RowCondition.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// What the order list shows: the selection condition (year, day, month, grid filter), the sort,
// the sums of profit and commission, the pages of the list and the "changed since" check.
// All SQL of the list is here; no widgets.
//
// The list is read in pages by its sort key (keyset paging): a page is the rows that follow a
// known row in the list's order, so the first screen reads only what it shows, at any size of
// the table. Only the grid's columns and the keys are read; other columns of an order are read
// by its key when asked for.
class OrderList {
public:
    OrderList(Db& db, QString cisloPC);

    // Selection, as the top bar of the window holds it.
    int year = 2021;
    bool forDay = false;
    QDate day;
    bool forMonth = false;
    int month = 1;

    // --- Entry points of the grid filter and sort commands ---------------------------------
    // The grid filter: terms on columns of obj, each with its join, as RowCondition::parseTerms
    // gives them (" and X = '1' AND Y = 2"). Refused (false, filter unchanged) when a term names
    // a column that obj does not have.
    bool setGridFilter(const RowCondition& terms);
    const RowCondition& gridFilter() const { return gridFilter_; }
    // The sort: one column of obj, ascending or descending; rows with equal values follow the
    // order key in the same direction. Refused (false, sort unchanged) for any other name.
    bool sortBy(const QString& column, bool ascending);
    // Back to the initial sort, the newest order first ("order by id DESC").
    void resetSort();
    struct Sort {
        QString column; // as spelled in obj's column list
        bool ascending = false;
    };
    const Sort& sort() const { return sort_; }
    // The sort as the text form shows it: "order by id DESC".
    QString setridSQL1() const;

    // The current selection condition; its text() is filtrTXT.
    RowCondition condition() const;
    QString filtrTXT() const { return condition().text(); }

    // Frees every order this workstation has marked as being edited.
    void releaseMarks();

    struct Sums {
        QString zisk; // exact decimal text, "12345.67"
        QString provize;
        qint64 count = 0; // orders that satisfy the condition
    };
    Sums spoctiZ(const RowCondition& condition);
    // The same on another connection (the list's sums read beside its first page).
    static Sums sumsOn(Db& db, const RowCondition& condition);
    // Whole units, a half to the even neighbour, with thousands separators: "1 234 568".
    static QString formatWhole(const QString& decimal);
    // An order with an issued invoice: its invoice mark is neither empty nor "N" (not to be
    // invoiced). "FaV" and "Oprava NC, PC" act on such an order only.
    static bool isInvoiced(const QString& cislofakt);
    // The year of the order with this key; 0 when there is no such order.
    int yearOf(const QString& cisloc);
    // The title of the printed list: the filter's display text, and the day when one day is listed.
    static QString printTitle(const QString& textFiltr, bool forDay, const QDate& day);

    // --- Pages of the list ------------------------------------------------------------------
    // The fields of a listed row, in the order of a page's values: the grid's columns, the
    // order keys id and CISLOC, the sort column when the grid does not show it, then cfakt
    // (the issued invoice is paid in full) and pfa (the received invoice).
    QStringList pageFields() const;
    // A row's place in the list order: the sort column's value and the order's id.
    struct Key {
        QVariant value;
        qint64 id = 0;
    };
    struct Statement {
        QString sql;
        QVariantList binds;
    };
    // The rows that follow `after` (from the first row without it), at most `limit` of them
    // (every one for limit <= 0), in list order.
    Statement pageStatement(const RowCondition& condition, const std::optional<Key>& after, int limit) const;
    // The whole list at once with only the given fields of obj (an export of the grid's
    // columns), in list order.
    Statement fieldsStatement(const RowCondition& condition, const QStringList& fields) const;
    // The whole list at once, the way a plain grid model would read it.
    Statement listStatement(const RowCondition& condition) const { return pageStatement(condition, {}, 0); }
    // The key of a row of a page (values in pageFields() order).
    Key keyOf(const QVariantList& row) const;
    // How many listed rows come before the order with that key; nullopt when it is not listed.
    std::optional<qint64> positionOf(const RowCondition& condition, const QString& cisloc);
    // A column of one order read by its id (invalid when there is no such order or column).
    QVariant orderValue(qint64 id, const QString& column);

    // The table's last change as the server reports it (invalid when unknown).
    QDateTime updateTime();
    // The columns a condition on obj may name.
    QStringList columns();
    // The column of obj as spelled there, or empty when obj has no such column.
    QString objColumn(const QString& name);

    const QString& cisloPC() const { return cisloPC_; }
    Db& db() { return db_; }

private:
    // " AND (...)": the rows that come after `key` in list order (before it when `before`).
    QString keysetSql(const Key& key, bool before, QVariantList* binds) const;
    QString orderBySql() const;
    QString indexHint(bool wholeList) const;

    Db& db_;
    QString cisloPC_;
    QStringList columns_;
    RowCondition gridFilter_;
    Sort sort_{QStringLiteral("id"), false};
};
