#pragma once
#include "core/ui/GridFilterMenu.h"

#include <QHash>
#include <functional>

class OrderList;
class OrderListModel;
class QTableView;

// The order list as the grid filter, sort and search commands see it: the grid's fixed columns
// over obj, the filter and sort kept in OrderList, the list rebuilt by the window.
class OrderListFilter : public GridFilterHost {
public:
    OrderListFilter(OrderList& list, OrderListModel& model, QTableView& grid, std::function<void()> rebuild,
                    std::function<void(bool)> setQuiet);

    FilterColumn filterColumn(int column) const override;
    QVariant currentValue(const QString& field) const override;
    void filterChanged(const RowCondition& fragment) override;
    void sortBy(const QString& field, bool descending) override;
    RowCondition searchCondition() const override;
    void setQuiet(bool quiet) override;
    void moveToId(const QString& id) override;

private:
    OrderList& list_;
    OrderListModel& model_;
    QTableView& grid_;
    std::function<void()> rebuild_;
    std::function<void(bool)> setQuiet_;
    mutable QHash<QString, FilterColumn::Kind> kinds_; // obj's column types, read once
};
