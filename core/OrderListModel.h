#pragma once
#include <QList>
#include <QSqlQueryModel>
#include <QString>

// The rows of the order list: every column of obj plus cfakt (issued invoice paid in full) and
// pfa (received invoice), shown through the fixed grid columns with their titles, amounts and
// dates in the Czech form, and the colour of the invoice-number cell.
class OrderListModel : public QSqlQueryModel {
    Q_OBJECT
public:
    struct Column {
        QString field;
        QString title;
        int width; // 0: the grid's default
        Qt::Alignment alignment;
        Qt::Alignment titleAlignment;
    };
    static const QList<Column>& gridColumns();

    explicit OrderListModel(QObject* parent = nullptr);

    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // A value of any column of the row (obj columns, cfakt, pfa) by name.
    QVariant value(int row, const QString& field) const;
    // The row holding the order with that key, -1 when it is not listed.
    int rowOfCisloc(const QString& cisloc);

    // Text colour rule of the invoice-number cell: red without a received invoice, green with
    // one when the issued invoice is paid in full, otherwise none.
    static QVariant invoiceColour(const QVariant& pfa, const QVariant& cfakt);

private:
    int sourceColumn(const QString& field) const;
};
