#include "orders/ui/StopRows.h"

#include "common/Money.h"

#include <QSqlRecord>

int StopRows::stopNumber(int row) const {
    return row >= 0 && row < rowCount() ? record(row).value(QStringLiteral("CISOBJ")).toInt() : 0;
}

int StopRows::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : std::max(0, QSqlQueryModel::columnCount(parent) - 1);
}

QVariant StopRows::data(const QModelIndex& index, int role) const {
    const bool price =
        index.isValid() &&
        record().fieldName(index.column()).compare(QLatin1String("PCR"), Qt::CaseInsensitive) == 0;
    if (price && role == Qt::DisplayRole) {
        const QVariant v = QSqlQueryModel::data(index, role);
        const auto m = Money::fromVariant(v);
        return v.isNull() ? QString() : m ? m->toCzech(2) : v.toString();
    }
    if (price && role == Qt::TextAlignmentRole)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return QSqlQueryModel::data(index, role);
}

QVariant StopRows::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < titles_.size())
        return titles_.at(section);
    return QSqlQueryModel::headerData(section, orientation, role);
}
