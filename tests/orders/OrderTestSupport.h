#pragma once
#include "ScriptedPicker.h"
#include "TestSession.h"
#include "core/OrderListHost.h"
#include "orders/OrderEditor.h"
#include "orders/OrderStore.h"

#include <QMap>
#include <QStringList>

// The main window's list as the order commands see it: a current row and a record of rebuilds.
class FakeOrderList : public OrderListHost {
public:
    QString cisloc;
    QVariantMap values;
    QStringList movedTo;

    QString currentCisloc() const override { return cisloc; }
    QVariant currentValue(const QString& field) const override {
        if (cisloc.isEmpty())
            return {};
        return values.value(field.toUpper());
    }
    void reloadAndMoveTo(const QString& key) override { movedTo << key; }
};

// One editor over this test session's working tables.
struct EditorRig {
    explicit EditorRig(TestSession& t)
        : store(t.session.db, t.session.cisloPC), editor(t.session, store, picker) {}
    ScriptedPicker picker;
    OrderStore store;
    OrderEditor editor;

    // Adds a stop as the user would: the memo, the place id, for unloading a price.
    void add(StopSide side, const QString& place, int placeId = 0, Money price = {}) {
        editor.panel(side).memo = place;
        editor.panel(side).placeId = placeId;
        if (side == StopSide::Unloading)
            editor.stopPrice = price;
        editor.addStop(side);
    }
};

inline void loadFixture(TestSession& t) {
    t.db.execFile(fixturePath(QStringLiteral("orders/orders.sql")));
}
