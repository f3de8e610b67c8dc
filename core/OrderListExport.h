#pragma once
#include "common/RowCondition.h"
#include "core/GridExport.h"
#include "core/OrderList.h"

#include <QList>
#include <memory>

class Db;
class StreamedQuery;
class OrderListModel;

// The whole order list for an export: every row the list's condition selects, in its sort, read
// as one statement whose rows the server sends one by one (StreamedQuery), so that memory stays
// flat at any row count; the cells go on as the server's texts. Only the exported fields are
// read. The columns are grid columns of OrderListModel (by index), in the order given.
class OrderListRows : public GridExport::Rows {
public:
    // `db` is the connection of the thread that reads; `list` gives the statement only.
    OrderListRows(Db& db, const OrderList& list, RowCondition condition, QList<int> gridColumns,
                  QStringList titles);
    ~OrderListRows() override;

    QList<GridExport::Column> columns() const override { return columns_; }
    bool next(QVariantList& row) override;
    bool nextCells(QList<GridExport::Cell>& cells) override;
    qint64 count() override;

private:
    bool fetch();

    Db& db_;
    OrderList list_;
    RowCondition condition_;
    QList<GridExport::Column> columns_;
    QStringList fields_; // the fields the statement reads, each once
    QList<int> fieldOf_; // per exported column, its place among them
    std::unique_ptr<StreamedQuery> query_;
    bool atEnd_ = false;
    QList<QByteArray> dates_; // a date of a text column, as the grid shows it
};

// The export rows of the list the model shows (its condition and sort), for GridExportMenu.
GridExport::RowsFactory orderListExport(const OrderListModel& model);
