#include "payments/PaymentOrderModel.h"

#include "common/CzechFormat.h"
#include "common/Db.h"
#include "common/Money.h"

#include <QColor>
#include <QDate>
#include <QFont>
#include <QHash>
#include <QSqlQuery>

const QStringList& PaymentOrderModel::fields() {
    static const QStringList f{
        QStringLiteral("SPLATNOST"), QStringLiteral("NCSD"),     QStringLiteral("NC"),
        QStringLiteral("PC"),        QStringLiteral("D_ADRESA"), QStringLiteral("UCET"),
        QStringLiteral("CISLOC"),    QStringLiteral("CFAKT"),    QStringLiteral("DATUM")};
    return f;
}

QString PaymentOrderModel::title(const QString& field) {
    static const QHash<QString, QString> titles{
        {QStringLiteral("SPLATNOST"), QStringLiteral("splatnost")},
        {QStringLiteral("NCSD"), QStringLiteral("celkem FA")},
        {QStringLiteral("NC"), QStringLiteral("zbývá uhradit")},
        {QStringLiteral("PC"), QStringLiteral("příkaz F5  ")},
        {QStringLiteral("D_ADRESA"), QStringLiteral("Dodavatel")},
        {QStringLiteral("UCET"), QStringLiteral("číslo účtu")},
        {QStringLiteral("CISLOC"), QStringLiteral("poř.číslo")},
        {QStringLiteral("CFAKT"), QStringLiteral("VS")},
        {QStringLiteral("DATUM"), QStringLiteral("datum")},
    };
    return titles.value(field, field);
}

PaymentOrderModel::PaymentOrderModel(Db& db, QString table, QObject* parent)
    : QSqlQueryModel(parent), db_(db), table_(std::move(table)) {}

void PaymentOrderModel::reload(const QString& orderField, bool descending) {
    amounts_.clear();
    warnings_.clear(); // the list's rows may be new ones under the same ids
    orderField_ = fields().contains(orderField) ? orderField : QString();
    descending_ = descending;
    const QString order = orderField_.isEmpty() ? QStringLiteral("SPLATNOST, D_ADRESA, id")
                                                : sqlIdentifier(orderField_) +
                                                      (descending_ ? QStringLiteral(" DESC") : QString()) +
                                                      QStringLiteral(", id");
    QStringList cols;
    for (const QString& f : fields())
        cols << (f == QLatin1String("NCSD") || f == QLatin1String("NC") || f == QLatin1String("PC")
                     ? QStringLiteral("CAST(") + f + QStringLiteral(" AS CHAR) AS ") + f
                     : f);
    setQuery(db_.select(QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) +
                        QStringLiteral(", id FROM ") + sqlIdentifier(table_) + QStringLiteral(" ORDER BY ") +
                        order));
    while (canFetchMore())
        fetchMore();
}

void PaymentOrderModel::refreshAmounts() {
    QSqlQuery q = db_.exec(QStringLiteral("SELECT id, CAST(NC AS CHAR) AS NC, CAST(PC AS CHAR) AS PC FROM ") +
                           sqlIdentifier(table_));
    amounts_.clear();
    const Columns col(q);
    const int idCol = col["id"], ncCol = col["NC"], pcCol = col["PC"];
    while (q.next())
        amounts_.insert(q.value(idCol).toInt(), {q.value(ncCol), q.value(pcCol)});
    if (rowCount() == 0)
        return;
    const int nc = int(fields().indexOf(QStringLiteral("NC")));
    const int pc = int(fields().indexOf(QStringLiteral("PC")));
    Q_EMIT dataChanged(index(0, std::min(nc, pc)), index(rowCount() - 1, std::max(nc, pc)));
}

int PaymentOrderModel::idAt(int row) const {
    // The key lies behind the grid's columns: read from the query, not through an index of the grid.
    return QSqlQueryModel::data(createIndex(row, idColumn())).toInt();
}

int PaymentOrderModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : std::min(QSqlQueryModel::columnCount(parent), idColumn());
}

int PaymentOrderModel::rowOfId(int id) const {
    for (int r = 0; r < rowCount(); ++r)
        if (idAt(r) == id)
            return r;
    return -1;
}

Qt::ItemFlags PaymentOrderModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QSqlQueryModel::flags(index);
    const QString field = fields().value(index.column());
    if (field == QLatin1String("NC") || field == QLatin1String("PC"))
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant PaymentOrderModel::data(const QModelIndex& index, int role) const {
    const QString field = fields().value(index.column());
    const bool amount =
        field == QLatin1String("NCSD") || field == QLatin1String("NC") || field == QLatin1String("PC");
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        QVariant v = QSqlQueryModel::data(index, Qt::DisplayRole);
        if (field == QLatin1String("NC") || field == QLatin1String("PC")) {
            const auto read = amounts_.constFind(idAt(index.row()));
            if (read != amounts_.constEnd())
                v = field == QLatin1String("NC") ? read->first : read->second;
        }
        if (amount) {
            const Money m = Money::fromVariant(v).value_or(Money());
            return role == Qt::EditRole ? QVariant(m.toString(2)) : QVariant(m.toCzech(2));
        }
        if (v.userType() == QMetaType::QDate)
            return CzechFormat::date(v.toDate());
        return v;
    }
    if (role == Qt::TextAlignmentRole && amount)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if ((role == Qt::ForegroundRole || role == Qt::ToolTipRole) && !warnings_.isEmpty()) {
        const auto w = warnings_.constFind(idAt(index.row()));
        if (w != warnings_.constEnd())
            return role == Qt::ForegroundRole ? QVariant(QColor(Qt::red)) : QVariant(*w);
    }
    return QSqlQueryModel::data(index, role);
}

void PaymentOrderModel::setWarnings(QHash<int, QString> reasons) {
    warnings_ = std::move(reasons);
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         {Qt::ForegroundRole, Qt::ToolTipRole});
}

bool PaymentOrderModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable) || !setter_)
        return false;
    const int row = index.row();
    if (!setter_(idAt(row), fields().value(index.column()), value.toString()))
        return false;
    // Not a reload: the edit's editor is still open while the model hears of it.
    refreshAmounts();
    return true;
}

QVariant PaymentOrderModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && section < idColumn()) {
        if (role == Qt::DisplayRole)
            return title(fields().value(section));
        if (role == Qt::FontRole && fields().value(section) == QLatin1String("PC")) {
            QFont f;
            f.setBold(true);
            return f;
        }
    }
    return QSqlQueryModel::headerData(section, orientation, role);
}
