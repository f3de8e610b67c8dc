#include "payments/ReminderListModel.h"

#include "common/CzechFormat.h"

void ReminderListModel::setInvoices(const std::vector<OverdueInvoice>& invoices) {
    beginResetModel();
    invoices_ = invoices;
    endResetModel();
}

int ReminderListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(invoices_.size());
}

int ReminderListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ReminderListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const OverdueInvoice& i = invoices_[size_t(index.row())];
    const bool sort = role == Qt::UserRole;
    if (role == Qt::TextAlignmentRole) {
        const int c = index.column();
        return (c == Days || c == Total || c == Paid || c == Left || c == LastLevel)
                   ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter))
                   : QVariant();
    }
    if (role != Qt::DisplayRole && !sort)
        return {};
    const auto amount = [sort](Money m) {
        return sort ? QVariant(m.units()) : QVariant(CzechFormat::amount(m));
    };
    const auto date = [sort](const QDate& d) { return sort ? QVariant(d) : QVariant(CzechFormat::date(d)); };
    switch (index.column()) {
    case Cfakt:
        return i.cfakt;
    case Payer:
        return i.payer.name;
    case Ico:
        return i.payer.ico;
    case Currency:
        return i.payer.currency;
    case Issued:
        return date(i.issued);
    case Due:
        return date(i.due);
    case Days:
        return i.daysOverdue;
    case Total:
        return amount(i.total);
    case Paid:
        return amount(i.paid);
    case Left:
        return amount(i.left);
    case LastLevel:
        return i.lastLevel == 0 ? (sort ? QVariant(0) : QVariant(QString())) : QVariant(i.lastLevel);
    case LastDate:
        return date(i.lastDate);
    }
    return {};
}

QVariant ReminderListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char* const kCaptions[ColumnCount] = {
        "Faktura",           "Plátce",   "IČO",      "Měna",  "Vystavena", "Splatná",
        "Dní po splatnosti", "K úhradě", "Uhrazeno", "Zbývá", "Upomínka",  "Datum upomínky"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(kCaptions[section]) : QVariant();
}
