#include "core/OrderListModel.h"

#include <QBrush>
#include <QColor>
#include <QDate>
#include <QLocale>
#include <QSqlRecord>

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

OrderListModel::OrderListModel(QObject* parent) : QSqlQueryModel(parent) {}

int OrderListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(gridColumns().size());
}

int OrderListModel::sourceColumn(const QString& field) const {
    return record().indexOf(field);
}

QVariant OrderListModel::value(int row, const QString& field) const {
    const int c = sourceColumn(field);
    if (row < 0 || row >= rowCount() || c < 0)
        return {};
    return QSqlQueryModel::data(createIndex(row, c), Qt::DisplayRole);
}

QVariant OrderListModel::invoiceColour(const QVariant& pfa, const QVariant& cfakt) {
    if (pfa.isNull())
        return QBrush(QColor(Qt::red));
    if (!cfakt.isNull())
        return QBrush(QColor(0, 128, 0));
    return {};
}

QVariant OrderListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.column() >= gridColumns().size())
        return {};
    const Column& col = gridColumns()[index.column()];
    switch (role) {
    case Qt::DisplayRole: {
        const QVariant v = value(index.row(), col.field);
        if (v.isNull())
            return QString();
        if (col.field == QLatin1String("DATUM"))
            return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
        if (isAmount(col.field))
            return QLocale(QLocale::Czech).toString(v.toString().toDouble(), 'f', 2);
        return v;
    }
    case Qt::TextAlignmentRole:
        return int(col.alignment);
    case Qt::ForegroundRole:
        if (col.field == QLatin1String("CISLOFAKT"))
            return invoiceColour(value(index.row(), "pfa"), value(index.row(), "cfakt"));
        return {};
    default:
        return {};
    }
}

QVariant OrderListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= gridColumns().size())
        return QSqlQueryModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return gridColumns()[section].title;
    if (role == Qt::TextAlignmentRole)
        return int(gridColumns()[section].titleAlignment);
    return {};
}

int OrderListModel::rowOfCisloc(const QString& cisloc) {
    const int c = sourceColumn(QStringLiteral("CISLOC"));
    if (c < 0)
        return -1;
    while (canFetchMore())
        fetchMore();
    for (int r = 0; r < rowCount(); ++r)
        if (QSqlQueryModel::data(createIndex(r, c)).toString() == cisloc)
            return r;
    return -1;
}
