#include "core/StopGridModel.h"

#include "common/Money.h"

#include <QSqlRecord>

QString StopGridModel::title(const QString& field) {
    const QString f = field.toUpper();
    if (f == QLatin1String("PORADI"))
        return QString();
    if (f == QLatin1String("N_MISTO"))
        return QStringLiteral(" nakládka");
    if (f == QLatin1String("V_MISTO"))
        return QStringLiteral(" vykládka");
    if (f == QLatin1String("PCR"))
        return QStringLiteral("PC ");
    return field;
}

bool StopGridModel::isPrice(int column) const {
    return record().fieldName(column).compare(QLatin1String("PCR"), Qt::CaseInsensitive) == 0;
}

QVariant StopGridModel::data(const QModelIndex& index, int role) const {
    if (index.isValid() && isPrice(index.column())) {
        if (role == Qt::DisplayRole) {
            const QVariant v = QSqlQueryModel::data(index, role);
            if (v.isNull())
                return QString();
            const auto amount = Money::fromVariant(v);
            return amount ? amount->toCzech(2) : v.toString();
        }
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignRight | Qt::AlignVCenter);
    }
    return QSqlQueryModel::data(index, role);
}

QVariant StopGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && section >= 0 && section < record().count()) {
        if (role == Qt::DisplayRole)
            return title(record().fieldName(section));
        if (role == Qt::TextAlignmentRole && isPrice(section))
            return int(Qt::AlignRight | Qt::AlignVCenter);
    }
    return QSqlQueryModel::headerData(section, orientation, role);
}
