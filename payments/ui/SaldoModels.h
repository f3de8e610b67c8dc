#pragma once
#include "common/Db.h"
#include "payments/Balances.h"

#include <QSqlQueryModel>
#include <QStringList>

#include <functional>

// A read-only grid model over one statement: dates in Czech form, amounts and rates by their
// column's format, the titles given by Balances.
class SaldoQueryModel : public QSqlQueryModel {
    Q_OBJECT
public:
    using Format = BalanceColumn;

    SaldoQueryModel(Db& db, QList<Format> columns, QObject* parent = nullptr);

    // Runs the statement (the columns in the order given; anything after them, keys such as id,
    // is no column of the grid at all, so neither shown nor offered to screen readers).
    void load(const SqlStatement& statement);
    // An empty list.
    void clearRows();
    // The red mark of a row's key cell; unset: none.
    std::function<bool(int row)> marked;
    int markedColumn = 0;

    // A row's value of any field the statement reads, listed or not.
    QVariant raw(int row, const QString& field) const;
    int columnOf(const QString& field) const;
    // The first row whose field has this value, fetching further rows as needed; -1: none.
    int rowOf(const QString& field, const QString& value);
    const QList<Format>& columns() const { return columns_; }
    void setDecimals(const QString& field, int decimals);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // The title, and the field under Qt::UserRole.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;

private:
    Db& db_;
    QList<Format> columns_;
};
