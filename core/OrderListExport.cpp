#include "core/OrderListExport.h"

#include "common/CzechFormat.h"
#include "common/Db.h"
#include "core/OrderListModel.h"

#include <QDate>
#include <QDateTime>

OrderListRows::OrderListRows(Db& db, const OrderList& list, RowCondition condition, QList<int> gridColumns,
                             QStringList titles)
    : db_(db), list_(list), condition_(std::move(condition)) {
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
        if (!fields_.contains(field))
            fields_ << field;
        fieldOf_ << int(fields_.indexOf(field));
    }
    dates_.resize(columns_.size());
}

OrderListRows::~OrderListRows() = default;

qint64 OrderListRows::count() {
    if (query_)
        return -1; // the connection is busy with the rows
    const QVariant n =
        db_.scalar(QStringLiteral("SELECT COUNT(*) FROM obj") + condition_.whereSql(), condition_.binds());
    return n.isValid() ? n.toLongLong() : -1;
}

bool OrderListRows::fetch() {
    if (atEnd_)
        return false;
    if (!query_) {
        if (fields_.isEmpty()) {
            atEnd_ = true;
            return false;
        }
        const OrderList::Statement s = list_.fieldsStatement(condition_, fields_);
        query_ = std::make_unique<StreamedQuery>(db_, s.sql, s.binds);
    }
    if (!query_->next()) {
        atEnd_ = true;
        query_.reset(); // the connection is free again
        return false;
    }
    return true;
}

bool OrderListRows::nextCells(QList<GridExport::Cell>& cells) {
    if (!fetch())
        return false;
    cells.resize(columns_.size());
    for (int i = 0; i < columns_.size(); ++i) {
        const int f = fieldOf_[i];
        const char* data = query_->data(f);
        const qsizetype size = qsizetype(query_->size(f));
        // A date in a text column as the grid shows it; in a date column as the server sends it.
        if (data && columns_[i].kind == GridExport::Kind::Text &&
            query_->type(f) != StreamedQuery::Type::Text && query_->type(f) != StreamedQuery::Type::Number) {
            const QString t = QString::fromLatin1(data, size);
            dates_[i] = (query_->type(f) == StreamedQuery::Type::Date
                             ? CzechFormat::date(QDate::fromString(t, Qt::ISODate))
                             : CzechFormat::dateTime(
                                   QDateTime::fromString(t.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"))))
                            .toUtf8();
            cells[i] = {dates_[i].constData(), dates_[i].size()};
            continue;
        }
        cells[i] = {data, size};
    }
    return true;
}

bool OrderListRows::next(QVariantList& row) {
    QList<GridExport::Cell> cells;
    if (!nextCells(cells))
        return false;
    row.resize(cells.size());
    for (int i = 0; i < cells.size(); ++i) {
        const GridExport::Cell& c = cells[i];
        if (!c.data)
            row[i] = QVariant();
        else if (columns_[i].kind == GridExport::Kind::Date)
            row[i] = QDate::fromString(QString::fromLatin1(c.data, c.size), Qt::ISODate);
        else
            row[i] = QString::fromUtf8(c.data, c.size);
    }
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
