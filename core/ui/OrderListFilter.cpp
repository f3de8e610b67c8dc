#include "core/ui/OrderListFilter.h"

#include "core/OrderList.h"
#include "core/OrderListModel.h"

#include <QSqlField>
#include <QSqlRecord>
#include <QTableView>

OrderListFilter::OrderListFilter(OrderList& list, OrderListModel& model, QTableView& grid,
                                 std::function<void()> rebuild, std::function<void(bool)> setQuiet)
    : list_(list), model_(model), grid_(grid), rebuild_(std::move(rebuild)), setQuiet_(std::move(setQuiet)) {}

FilterColumn OrderListFilter::filterColumn(int column) const {
    const auto& columns = OrderListModel::gridColumns();
    if (column < 0 || column >= columns.size())
        return {};
    if (kinds_.isEmpty()) {
        const QSqlRecord r = list_.db().connection().record(QStringLiteral("obj"));
        for (int i = 0; i < r.count(); ++i)
            kinds_.insert(r.fieldName(i).toLower(), FilterColumn::kindOf(r.field(i).metaType()));
    }
    const QString field = list_.objColumn(columns[column].field);
    return {field, columns[column].title, kinds_.value(field.toLower(), FilterColumn::Kind::Text)};
}

QVariant OrderListFilter::currentValue(const QString& field) const {
    const int row = grid_.currentIndex().row();
    return row < 0 ? QVariant() : model_.value(row, field);
}

void OrderListFilter::filterChanged(const RowCondition& fragment) {
    list_.setGridFilter(fragment);
    rebuild_();
}

void OrderListFilter::sortBy(const QString& field, bool descending) {
    if (list_.sortBy(field, !descending))
        rebuild_();
}

RowCondition OrderListFilter::searchCondition() const {
    return list_.condition();
}

void OrderListFilter::setQuiet(bool quiet) {
    setQuiet_(quiet);
}

void OrderListFilter::moveToId(const QString& id) {
    const QString cisloc = list_.orderValue(id.toLongLong(), QStringLiteral("CISLOC")).toString();
    const int row = cisloc.isEmpty() ? -1 : model_.rowOfCisloc(cisloc);
    if (row >= 0)
        grid_.setCurrentIndex(
            model_.index(row, grid_.currentIndex().column() < 0 ? 0 : grid_.currentIndex().column()));
}
