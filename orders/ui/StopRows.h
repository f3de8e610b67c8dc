#pragma once
#include <QSqlQueryModel>
#include <QStringList>

// The stops of the order being edited as its stop grid shows them: the number, the place and
// (unloading) the price in the Czech money form. The stop's own number, which a double click
// takes, lies behind the rows: no column of the grid, so no screen reader offers it.
class StopRows : public QSqlQueryModel {
    Q_OBJECT
public:
    StopRows(QStringList titles, QObject* parent) : QSqlQueryModel(parent), titles_(std::move(titles)) {}

    // The stop number (CISOBJ of the display table) of a row.
    int stopNumber(int row) const;

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QStringList titles_;
};
