#pragma once
#include "common/RowCondition.h"
#include "core/GridExport.h"
#include "core/OrderList.h"

#include <QList>
#include <QSqlQuery>

class Db;
class OrderListModel;

// The whole order list for an export: every row the list's condition selects, in its sort, read
// in pages by the sort key (as the grid reads them) so that memory stays flat at any row count
// (the client holds one page; each page is a statement of its own, so pages are large).
// The columns are grid columns of OrderListModel (by index), in the order given.
class OrderListRows : public GridExport::Rows {
public:
    // `db` is the connection of the thread that reads; `list` gives the statements only.
    OrderListRows(Db& db, const OrderList& list, RowCondition condition, QList<int> gridColumns,
                  QStringList titles, int pageSize = 50000);

    QList<GridExport::Column> columns() const override { return columns_; }
    bool next(QVariantList& row) override;
    qint64 count() override;

private:
    bool readPage();

    Db& db_;
    OrderList list_;
    RowCondition condition_;
    QList<GridExport::Column> columns_;
    QList<int> fieldOf_; // per exported column, its place among the page's fields
    int pageSize_;
    QSqlQuery page_;
    int fieldCount_ = 0;
    int readInPage_ = 0;
    bool atEnd_ = false;
    bool started_ = false;
    QVariantList last_; // the last row read, every field of a page
};

// The export rows of the list the model shows (its condition and sort), for GridExportMenu.
GridExport::RowsFactory orderListExport(const OrderListModel& model);
