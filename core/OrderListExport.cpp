#include "core/OrderListExport.h"

#include "common/Db.h"
#include "core/OrderListModel.h"

#include <QSqlRecord>

OrderListRows::OrderListRows(Db& db, const OrderList& list, RowCondition condition, QList<int> gridColumns,
                             QStringList titles, int pageSize)
    : db_(db), list_(list), condition_(std::move(condition)), pageSize_(std::max(1, pageSize)) {
    const QStringList fields = list_.pageFields();
    const QList<int> amounts = OrderListModel::amountColumns();
    for (int i = 0; i < gridColumns.size(); ++i) {
        const int c = gridColumns[i];
        const QString field = OrderListModel::gridColumns().value(c).field;
        GridExport::Kind kind = GridExport::Kind::Text;
        if (amounts.contains(c))
            kind = GridExport::Kind::Amount;
        else if (field == QLatin1String("DATUM"))
            kind = GridExport::Kind::Date;
        columns_.append({titles.value(i), kind});
        fieldOf_ << int(fields.indexOf(field));
    }
}

qint64 OrderListRows::count() {
    const QVariant n =
        db_.scalar(QStringLiteral("SELECT COUNT(*) FROM obj") + condition_.whereSql(), condition_.binds());
    return n.isValid() ? n.toLongLong() : -1;
}

bool OrderListRows::readPage() {
    std::optional<OrderList::Key> after;
    if (started_)
        after = list_.keyOf(last_);
    started_ = true;
    const OrderList::Statement s = list_.pageStatement(condition_, after, pageSize_);
    page_ = QSqlQuery(); // the page read is freed before the next one arrives
    page_ = db_.exec(s.sql, s.binds);
    fieldCount_ = page_.record().count();
    readInPage_ = 0;
    return true;
}

bool OrderListRows::next(QVariantList& row) {
    if (atEnd_)
        return false;
    if (!started_)
        readPage();
    if (!page_.next()) {
        // A short page was the last one.
        if (readInPage_ < pageSize_) {
            atEnd_ = true;
            return false;
        }
        readPage();
        if (!page_.next()) {
            atEnd_ = true;
            return false;
        }
    }
    ++readInPage_;
    last_.resize(fieldCount_);
    for (int f = 0; f < fieldCount_; ++f)
        last_[f] = page_.value(f);
    row.resize(fieldOf_.size());
    for (int i = 0; i < fieldOf_.size(); ++i)
        row[i] = last_.value(fieldOf_[i]);
    return true;
}

GridExport::RowsFactory orderListExport(const OrderListModel& model) {
    return [&model](const GridExport::ShownColumns& shown) -> GridExport::ThreadRows {
        if (!model.list())
            return [shown](Db&) -> std::unique_ptr<GridExport::Rows> {
                QList<GridExport::Column> columns;
                for (const QString& t : shown.titles)
                    columns.append({t, GridExport::Kind::Text});
                return std::make_unique<GridExport::TableRows>(columns, QList<QVariantList>());
            };
        const OrderList list = *model.list();
        const RowCondition condition = model.condition();
        return [list, condition, shown](Db& db) {
            return std::make_unique<OrderListRows>(db, list, condition, shown.columns, shown.titles);
        };
    };
}
