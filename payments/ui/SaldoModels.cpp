#include "payments/ui/SaldoModels.h"

#include "common/CzechFormat.h"
#include "common/Money.h"

#include <QColor>
#include <QDate>
#include <QSqlQuery>
#include <QSqlRecord>

SaldoQueryModel::SaldoQueryModel(Db& db, QList<Format> columns, QObject* parent)
    : QSqlQueryModel(parent), db_(db), columns_(std::move(columns)) {}

void SaldoQueryModel::load(const SqlStatement& statement) {
    setQuery(db_.select(statement.sql, statement.binds));
}

void SaldoQueryModel::clearRows() {
    clear();
}

int SaldoQueryModel::columnOf(const QString& field) const {
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return record().indexOf(field);
}

int SaldoQueryModel::rowOf(const QString& field, const QString& value) {
    for (int row = 0;; ++row) {
        if (row >= rowCount()) {
            if (!canFetchMore())
                return -1;
            fetchMore();
            if (row >= rowCount())
                return -1;
        }
        if (raw(row, field).toString() == value)
            return row;
    }
}

void SaldoQueryModel::setDecimals(const QString& field, int decimals) {
    for (Format& f : columns_)
        if (f.field == field)
            f.decimals = decimals;
}

QVariant SaldoQueryModel::raw(int row, const QString& field) const {
    const int c = columnOf(field);
    if (c < 0)
        return {};
    // Also a key the statement reads beyond the listed columns (no column of the grid).
    return row >= 0 && row < rowCount() ? QSqlQueryModel::data(createIndex(row, c), Qt::DisplayRole)
                                        : QVariant();
}

int SaldoQueryModel::columnCount(const QModelIndex& parent) const {
    const int all = QSqlQueryModel::columnCount(parent);
    return columns_.isEmpty() || parent.isValid() ? all : std::min(all, int(columns_.size()));
}

QVariant SaldoQueryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    if (role == Qt::ForegroundRole && index.column() == markedColumn && marked && marked(index.row()))
        return QColor(Qt::red);
    const QVariant v = QSqlQueryModel::data(index, Qt::DisplayRole);
    if (role == Qt::EditRole)
        return v;
    if (role == Qt::TextAlignmentRole && index.column() < columns_.size() &&
        columns_[index.column()].decimals != Format::kAsGiven)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return QSqlQueryModel::data(index, role);
    if (v.isNull())
        return QString();
    if (v.metaType().id() == QMetaType::QDate)
        return CzechFormat::date(v.toDate());
    if (v.metaType().id() == QMetaType::QDateTime)
        return CzechFormat::dateTime(v.toDateTime());
    if (index.column() < columns_.size() && columns_[index.column()].decimals == Format::kRate)
        return CzechFormat::rate(v);
    if (index.column() < columns_.size() && columns_[index.column()].decimals >= 0) {
        const auto m = Money::fromVariant(v);
        if (m)
            return m->toCzech(columns_[index.column()].decimals);
    }
    return v;
}

QVariant SaldoQueryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < columns_.size())
        return columns_[section].title;
    if (orientation == Qt::Horizontal && role == Qt::UserRole && section < columns_.size())
        return columns_[section].field;
    return QSqlQueryModel::headerData(section, orientation, role);
}
