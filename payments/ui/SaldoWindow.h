#pragma once
#include "core/ColumnLayout.h"
#include "core/ui/GridFilterMenu.h"
#include "payments/Balances.h"
#include "payments/SaldoStore.h"

#include <QDialog>

#include <functional>
#include <optional>

class FormStorage;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableView;
class SaldoQueryModel;
struct Session;

// What the two balance windows share: the top bar ("od data", "do data", the choice, "výběr pro
// tisk", the print buttons, "zpět"), the invoice grid with the red mark, the grid filter, sort and
// search, the stored settings and the column layout file. A thin shell over Balances: every event
// copies the top bar into it, runs one of its methods in guarded() and shows its state again. The
// issued-invoice balance (TFsaldo) and the received-invoice balance (TFsaldoP) add their detail
// grids.
class SaldoWindow : public QDialog, private GridFilterHost {
    Q_OBJECT
public:
    // The refresh of the list under the top bar's selection (as its controls do).
    void UdelejSQL();

    Balances& balances() { return balances_; }
    SaldoQueryModel* model() const { return model_; }
    // A field of the current row; empty without a current row.
    QVariant currentField(const QString& field) const;

    QWidget* Panel1 = nullptr;
    QCheckBox* CheckBox2 = nullptr; // "od data"
    QDateEdit* DateEdit1 = nullptr;
    QCheckBox* CheckBox3 = nullptr; // "do data"
    QDateEdit* DateEdit2 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QCheckBox* CheckBox1 = nullptr; // "výběr pro tisk"
    QPushButton* Button1 = nullptr; // "tisk - komplet" (the totals)
    QPushButton* Button2 = nullptr; // "tisk - zkrácený" (issued only)
    QPushButton* Button3 = nullptr; // "zpět"
    QLabel* Label1 = nullptr;       // "filtr:"
    QTableView* DBGrid1 = nullptr;
    GridFilterMenu* PopupMenu1 = nullptr;

protected:
    SaldoWindow(Session& session, Picker& picker, SaldoStore::Kind kind, std::optional<BalancePreset> preset,
                const QString& section, const QString& layoutName, QWidget* parent);
    ~SaldoWindow() override;

    // The bottom area under the invoice grid.
    void setBottom(QWidget* bottom);
    // The current invoice changed (or the quiet state ended): reload the detail grids for the
    // current row's key (Balances::detailKey()), never empty.
    virtual void loadDetails(const QString& key) = 0;
    virtual void clearDetails() = 0;
    // One event: the top bar into Balances, the action in guarded(), its state shown.
    void act(const std::function<void()>& action);

    void showEvent(QShowEvent* e) override;
    void done(int r) override;
    // A detail grid's columns fitted once, on its first rows, so that they do not jump from
    // invoice to invoice.
    static void fitOnce(QTableView& grid, bool& fitted);

    Session& session_;

private:
    FilterColumn filterColumn(int column) const override;
    QVariant currentValue(const QString& field) const override;
    void filterChanged(const RowCondition& fragment) override;
    void sortBy(const QString& field, bool descending) override;
    RowCondition searchCondition() const override { return balances_.condition(); }
    void setQuiet(bool quiet) override;
    void moveToId(const QString& id) override;

    void build(Picker& picker);
    void FormShow();
    void toBalances();
    void fromBalances();
    void currentChanged();
    QStringList selectedKeys() const;
    bool moveToKey(const QString& field, const QString& value);
    QString layoutFile() const;
    QList<ColumnLayout::Column> designedColumns() const;
    // A grid's columns to their contents (the invoice grid's on the first screen, where no saved
    // layout says otherwise).
    static void fitColumns(QTableView& grid);

    SaldoStore store_;
    Balances balances_;
    QString section_;
    QString layoutName_;
    FormStorage* storage_ = nullptr;
    SaldoQueryModel* model_ = nullptr;
    bool syncing_ = false;
};
