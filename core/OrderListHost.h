#pragma once
#include <QString>
#include <QVariant>

// What the other windows need from the main window's order list.
class OrderListHost {
public:
    virtual ~OrderListHost() = default;
    // The order number (cisloc) of the current row; "" when there is no current row.
    virtual QString currentCisloc() const = 0;
    // A column of the current order as the list shows it (obj columns, cfakt, pfa); invalid when
    // there is no current row.
    virtual QVariant currentValue(const QString& field) const = 0;
    // Builds the list anew and makes the order with this number current (when it is listed).
    virtual void reloadAndMoveTo(const QString& cisloc) = 0;
    // Lists the orders of that month ("pro měsíc" of that year) and builds the list anew. A host
    // without year and month selectors ignores it.
    virtual void showMonth(int year, int month) {
        (void)year;
        (void)month;
    }
};
