#pragma once
#include <QSqlQueryModel>

// The stops of the current order in a detail grid below the list (PORADI with the place, and on
// the unloading side the stop's price PCR): the columns titled as the list titles them, the
// price in the Czech money form and right-aligned.
class StopGridModel : public QSqlQueryModel {
    Q_OBJECT
public:
    using QSqlQueryModel::QSqlQueryModel;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The title of a stop column; the field name itself for any other.
    static QString title(const QString& field);

private:
    bool isPrice(int column) const;
};
