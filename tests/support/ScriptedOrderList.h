#pragma once
#include "core/OrderListHost.h"

#include <QStringList>

// The main window's order list for tests of commands: the current row is what the test sets,
// and every rebuild is recorded with the order it moved to.
class ScriptedOrderList : public OrderListHost {
public:
    QString cisloc;
    QStringList reloaded;
    QString currentCisloc() const override { return cisloc; }
    QVariant currentValue(const QString&) const override { return {}; }
    void reloadAndMoveTo(const QString& c) override { reloaded << c; }
};
