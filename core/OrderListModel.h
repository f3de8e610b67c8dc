#pragma once
#include "common/RowCondition.h"
#include "core/OrderList.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

// The rows of the order list, read page by page as the grid scrolls (OrderList::pageStatement):
// the grid's columns and the keys, shown through the fixed grid columns with their titles,
// amounts and dates in the Czech form, and the colour of the invoice-number cell.
class OrderListModel : public QAbstractTableModel {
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
    // The grid's money columns (NC, PC, PROVIZE, ZISK), by their index among gridColumns().
    static QList<int> amountColumns();
    // An amount cell as the list shows it: the column's exact decimal value with two places,
    // Czech digit groups and decimal comma.
    static QString amountText(const QVariant& value);

    explicit OrderListModel(QObject* parent = nullptr);

    // Reads the first page of the list under the condition, in the list's sort; the later pages
    // follow when the grid asks for them. Throws DbError; the model is then empty.
    void open(OrderList& list, const RowCondition& condition);
    void clear();
    // What the model was opened with (null list: none), for reading the whole list elsewhere.
    const OrderList* list() const { return list_; }
    const RowCondition& condition() const { return condition_; }
    // Rows of the first page, and the largest page read when the grid asks for more (pages
    // double from the first up to this size).
    void setPageSizes(int first, int largest);
    // Reads every row not read yet, in one statement (the grid jumps to the end).
    void fetchAll();
    // Where a failure of a page the grid asked for is reported (the grid cannot be told).
    void setErrorHandler(std::function<void(const QString&)> handler) { onError_ = std::move(handler); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;

    // A value of the row by name: the fields of a page (OrderList::pageFields) as read; any
    // other column of obj is read by the order's id.
    QVariant value(int row, const QString& field) const;
    // The row of the order with that key, reading the list up to it (its place comes from the
    // server); -1 when it is not listed. Throws DbError.
    int rowOfCisloc(const QString& cisloc);

    // Text colour rule of the invoice-number cell: red without a received invoice, green with
    // one when the issued invoice is paid in full, otherwise none.
    static QVariant invoiceColour(const QVariant& pfa, const QVariant& cfakt);

private:
    // Appends at most `limit` rows that follow the last row read (all for limit <= 0).
    void readPage(int limit);
    // The value of a field of a row read, from the result of the row's page.
    QVariant cell(int row, int field) const;
    int fieldIndex(const QString& field) const;

    OrderList* list_ = nullptr;
    RowCondition condition_;
    QStringList fields_;
    QHash<QString, int> fieldIndex_;
    // The pages read, each kept as the client received it (values are made when shown).
    struct Page {
        int first = 0; // the list row of the page's first row
        int rows = 0;
        std::shared_ptr<QSqlQuery> query;
    };
    QList<Page> pages_;
    QList<int> gridField_; // per grid column, its field in a page
    int cfakt_ = -1, pfa_ = -1, cisloc_ = -1, id_ = -1;
    int rows_ = 0;
    bool atEnd_ = true;
    int firstPage_ = 200;
    int largestPage_ = 20000;
    std::function<void(const QString&)> onError_;
};
