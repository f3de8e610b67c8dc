#pragma once
#include "payments/ReminderStore.h"

#include <QAbstractTableModel>

#include <vector>

// The overdue invoices as the window's grid shows them: Czech dates and amounts for display, the
// plain values under Qt::UserRole for sorting.
class ReminderListModel : public QAbstractTableModel {
public:
    enum Column {
        Cfakt,
        Payer,
        Ico,
        Currency,
        Issued,
        Due,
        Days,
        Total,
        Paid,
        Left,
        LastLevel,
        LastDate,
        ColumnCount
    };

    using QAbstractTableModel::QAbstractTableModel;
    void setInvoices(const std::vector<OverdueInvoice>& invoices);
    const OverdueInvoice& invoice(int row) const { return invoices_.at(size_t(row)); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<OverdueInvoice> invoices_;
};
