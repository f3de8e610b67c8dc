#pragma once
#include <QHash>
#include <QSqlQueryModel>

#include <functional>
#include <utility>

class Db;

// The payment-order grid over this workstation's list: the columns in the window's order, dates
// as d.m.yyyy, the amounts as whole numbers with thousands separators, "zbývá uhradit" and
// "příkaz F5" editable. An edit goes through the setter, which may refuse it (then the value
// stays as it was). After an edit the amounts are read again in place: the rows, their order and
// an open editor stay as they are.
class PaymentOrderModel : public QSqlQueryModel {
    Q_OBJECT
public:
    // The grid's columns: field and title. The key id comes last and is hidden by the window.
    static const QStringList& fields();
    static QString title(const QString& field);
    static int idColumn() { return int(fields().size()); }

    // Returns whether the new amount was stored.
    using AmountSetter = std::function<bool(int id, const QString& field, const QString& text)>;

    PaymentOrderModel(Db& db, QString table, QObject* parent = nullptr);
    void setAmountSetter(AmountSetter setter) { setter_ = std::move(setter); }

    // Reads the list again in the order of this field of fields() (descending or not); an empty
    // field: by SPLATNOST, then D_ADRESA.
    void reload(const QString& orderField = {}, bool descending = false);
    // Reads "zbývá uhradit" and "příkaz F5" of every row again without a reset (an edit or F5
    // changes only these), so that the grid keeps its current row, its focus and its editor.
    void refreshAmounts();
    int idAt(int row) const;
    // Rows the VAT register check warned of, by id with the reason: shown in red, the reason as
    // their tooltip. Empty: none.
    void setWarnings(QHash<int, QString> reasons);
    int rowOfId(int id) const;

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // The grid's fields only: the row's id is no column, neither shown nor offered to screen readers.
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    Db& db_;
    QString table_;
    QString orderField_;
    bool descending_ = false;
    AmountSetter setter_;
    QHash<int, QString> warnings_;
    // The amounts read since the last reload, by id: NC and PC as decimal text.
    QHash<int, std::pair<QVariant, QVariant>> amounts_;
};
