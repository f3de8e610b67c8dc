#pragma once
#include "common/Db.h"
#include "common/RowCondition.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

// What the order list shows: the selection condition (year, day, month, grid filter), the sums
// of profit and commission, the list query and the "changed since" check. No widgets here.
class OrderList {
public:
    OrderList(Db& db, QString cisloPC);

    // Selection, as the top bar of the window holds it.
    int year = 2021;
    bool forDay = false;
    QDate day;
    bool forMonth = false;
    int month = 1;
    // Grid filter conditions (the " and X = 'v' AND ..." fragment) and the sort clause.
    RowCondition gridFilter;
    QString setridSQL1 = QStringLiteral("order by id DESC");

    // The current selection condition; its text() is filtrTXT.
    RowCondition condition() const;
    QString filtrTXT() const { return condition().text(); }

    // Frees every order this workstation has marked as being edited.
    void releaseMarks();

    struct Sums {
        QString zisk; // exact decimal text, "12345.67"
        QString provize;
    };
    Sums spoctiZ(const RowCondition& condition);
    // Whole units, a half to the even neighbour, with thousands separators: "1 234 568".
    static QString formatWhole(const QString& decimal);

    // The list statement (obj with the paid mark cfakt and the received invoice pfa) and its values.
    struct Statement {
        QString sql;
        QVariantList binds;
    };
    Statement listStatement(const RowCondition& condition) const;
    // "order by X [DESC]" for a column of the list; false (clause unchanged) for any other name.
    bool setSort(const QString& field, bool descending);

    // The table's last change as the server reports it (invalid when unknown).
    QDateTime updateTime();
    // The columns a condition on obj may name.
    QStringList columns();

    const QString& cisloPC() const { return cisloPC_; }

private:
    Db& db_;
    QString cisloPC_;
    QStringList columns_;
};
