#include "core/OrderListModel.h"

#include "common/CzechFormat.h"
#include "common/Money.h"

#include <QBrush>
#include <QColor>
#include <QDate>
#include <QSqlQuery>

#include <algorithm>

namespace {
constexpr Qt::Alignment Left = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment Centre = Qt::AlignCenter;
constexpr Qt::Alignment Right = Qt::AlignRight | Qt::AlignVCenter;

bool isAmount(const QString& f) {
    return f == QLatin1String("NC") || f == QLatin1String("PC") || f == QLatin1String("PROVIZE") ||
           f == QLatin1String("ZISK");
}
} // namespace

const QList<OrderListModel::Column>& OrderListModel::gridColumns() {
    static const QList<Column> cols{
        {"CISOBJ", "číslo", 50, Centre, Centre},
        {"DATUM", "datum", 0, Centre, Centre},
        {"D_ADRESA", "  dopravce", 400, Left, Left},
        {"D_TELEFON", " telefon dopravce", 120, Left, Left},
        {"D_EMAIL", " e-mail dopravce", 200, Left, Left},
        {"D_RAAL", "raal", 40, Centre, Centre},
        {"POPIS", "typ zboží", 200, Left, Left},
        {"N_DATUM", " datum nakládky", 140, Left, Left},
        {"N_DATUM2", " datum nakl.2", 200, Left, Left},
        {"N_MISTO", " nakládka", 300, Left, Left},
        {"V_DATUM", " datum vykládky", 140, Left, Left},
        {"V_DATUM2", " datum vykl.2", 200, Left, Left},
        {"V_MISTO", " vykládka", 300, Left, Left},
        {"NC", "NC  ", 80, Right, Right},
        {"MENA", "měna", 0, Centre, Centre},
        {"PC", "PC  ", 80, Right, Right},
        {"PROVIZE", "provize", 60, Right, Centre},
        {"ZISK", "ZISK  ", 80, Right, Right},
        {"P_ADRESA", " plátce", 400, Left, Left},
        {"P_OBJED", "objednávka plátce", 125, Left, Left},
        {"P_TELEFON", " telefon plátce", 120, Left, Left},
        {"P_EMAIL", " e-mail plátce", 200, Left, Left},
        {"P_ICO", " IČO plátce", 0, Left, Left},
        {"CISLOFAKT", "číslo faktury", 90, Left, Left},
    };
    return cols;
}

OrderListModel::OrderListModel(QObject* parent) : QAbstractTableModel(parent) {}

void OrderListModel::setPageSizes(int first, int largest) {
    firstPage_ = std::max(1, first);
    largestPage_ = std::max(firstPage_, largest);
}

void OrderListModel::clear() {
    beginResetModel();
    list_ = nullptr;
    fields_.clear();
    fieldIndex_.clear();
    pages_.clear();
    rows_ = 0;
    atEnd_ = true;
    endResetModel();
}

void OrderListModel::open(OrderList& list, const RowCondition& condition) {
    beginResetModel();
    list_ = &list;
    condition_ = condition;
    fields_ = list.pageFields();
    fieldIndex_.clear();
    for (int i = 0; i < fields_.size(); ++i)
        fieldIndex_.insert(fields_[i].toUpper(), i);
    gridField_.clear();
    for (const Column& c : gridColumns())
        gridField_ << fieldIndex(c.field);
    cfakt_ = fieldIndex(QStringLiteral("cfakt"));
    pfa_ = fieldIndex(QStringLiteral("pfa"));
    cisloc_ = fieldIndex(QStringLiteral("CISLOC"));
    id_ = fieldIndex(QStringLiteral("id"));
    pages_.clear();
    rows_ = 0;
    atEnd_ = false;
    try {
        readPage(firstPage_);
    } catch (...) {
        pages_.clear();
        rows_ = 0;
        atEnd_ = true;
        endResetModel();
        throw;
    }
    endResetModel();
}

void OrderListModel::readPage(int limit) {
    if (!list_ || atEnd_)
        return;
    std::optional<OrderList::Key> after;
    if (rows_ > 0) {
        QVariantList last;
        for (int f = 0; f < fields_.size(); ++f)
            last << cell(rows_ - 1, f);
        after = list_->keyOf(last);
    }
    // One row more than asked tells whether the list goes on.
    const OrderList::Statement s = list_->pageStatement(condition_, after, limit > 0 ? limit + 1 : 0);
    auto q = std::make_shared<QSqlQuery>(list_->db().select(s.sql, s.binds));
    int read = q->size();
    if (read < 0) { // a driver without result sizes
        read = 0;
        while (q->next())
            ++read;
    }
    const bool more = limit > 0 && read > limit;
    const int added = more ? limit : read;
    atEnd_ = !more;
    if (added == 0)
        return;
    const bool resetting = rows_ == 0; // inside open(): the reset tells the views
    if (!resetting)
        beginInsertRows({}, rows_, rows_ + added - 1);
    pages_.append(Page{rows_, added, std::move(q)});
    rows_ += added;
    if (!resetting)
        endInsertRows();
}

QVariant OrderListModel::cell(int row, int field) const {
    // The page holding the row: the last one that starts at or before it.
    auto it = std::upper_bound(pages_.cbegin(), pages_.cend(), row,
                               [](int r, const Page& p) { return r < p.first; });
    if (it == pages_.cbegin() || field < 0)
        return {};
    const Page& p = *(it - 1);
    QSqlQuery& q = *p.query;
    if (q.at() != row - p.first && !q.seek(row - p.first))
        return {};
    return q.value(field);
}

bool OrderListModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && !atEnd_;
}

void OrderListModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid())
        return;
    try {
        readPage(std::min(largestPage_, std::max(firstPage_, rows_)));
    } catch (const DbError& e) {
        atEnd_ = true; // the rows read so far stay; the next rebuild starts again
        if (onError_)
            onError_(e.text());
    }
}

void OrderListModel::fetchAll() {
    readPage(0);
}

int OrderListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int OrderListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(gridColumns().size());
}

int OrderListModel::fieldIndex(const QString& field) const {
    return fieldIndex_.value(field.toUpper(), -1);
}

QVariant OrderListModel::value(int row, const QString& field) const {
    if (row < 0 || row >= rows_)
        return {};
    const int f = fieldIndex(field);
    if (f >= 0)
        return cell(row, f);
    // Not read with the page: the order's column by its key.
    return list_ && id_ >= 0 ? list_->orderValue(cell(row, id_).toLongLong(), field) : QVariant();
}

QVariant OrderListModel::invoiceColour(const QVariant& pfa, const QVariant& cfakt) {
    if (pfa.isNull())
        return QBrush(QColor(Qt::red));
    if (!cfakt.isNull())
        return QBrush(QColor(0, 128, 0));
    return {};
}

QVariant OrderListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.column() >= gridColumns().size() || index.row() >= rows_)
        return {};
    const Column& col = gridColumns()[index.column()];
    switch (role) {
    case Qt::DisplayRole: {
        const QVariant v = cell(index.row(), gridField_.value(index.column(), -1));
        if (v.isNull())
            return QString();
        if (col.field == QLatin1String("DATUM"))
            return CzechFormat::date(v.toDate());
        if (isAmount(col.field))
            return amountText(v);
        return v;
    }
    case Qt::TextAlignmentRole:
        return int(col.alignment);
    case Qt::ForegroundRole:
        if (col.field == QLatin1String("CISLOFAKT"))
            return invoiceColour(cell(index.row(), pfa_), cell(index.row(), cfakt_));
        return {};
    default:
        return {};
    }
}

QVariant OrderListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= gridColumns().size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return gridColumns()[section].title;
    if (role == Qt::TextAlignmentRole)
        return int(gridColumns()[section].titleAlignment);
    return {};
}

int OrderListModel::rowOfCisloc(const QString& cisloc) {
    if (!list_)
        return -1;
    const std::optional<qint64> pos = list_->positionOf(condition_, cisloc);
    if (!pos)
        return -1;
    // Read up to the order and a page beyond it, in one statement.
    if (*pos >= rows_ && !atEnd_)
        readPage(int(*pos - rows_ + 1) + firstPage_);
    const int c = cisloc_;
    if (*pos < rows_ && cell(int(*pos), c).toString() == cisloc)
        return int(*pos);
    // Another workstation changed the list since it was read: look among the rows read.
    for (int r = 0; r < rows_; ++r)
        if (cell(r, c).toString() == cisloc)
            return r;
    return -1;
}

QString OrderListModel::amountText(const QVariant& value) {
    // Never through a binary double: the DECIMAL text itself, so no amount is off by a haléř.
    const std::optional<Money> m = Money::fromVariant(value);
    return m ? m->toCzech(2) : value.toString();
}

QList<int> OrderListModel::amountColumns() {
    QList<int> amounts;
    const auto& cols = gridColumns();
    for (int c = 0; c < cols.size(); ++c)
        if (QStringList{"NC", "PC", "PROVIZE", "ZISK"}.contains(cols[c].field))
            amounts.append(c);
    return amounts;
}
