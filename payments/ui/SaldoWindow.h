#pragma once
#include "core/ColumnLayout.h"
#include "core/ui/GridFilterMenu.h"
#include "payments/SaldoStore.h"

#include <QDialog>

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
// search, the per-currency totals in the caption of the first print button, the printing through
// the print program, the stored settings and the column layout file. The issued-invoice balance
// (TFsaldo) and the received-invoice balance (TFsaldoP) add their detail grids.
class SaldoWindow : public QDialog, private GridFilterHost {
    Q_OBJECT
public:
    void UdelejSQL(); // refresh: condition, totals, list
    void spoctiZ();   // the totals into the first print button's caption
    void print(bool shortForm);
    void CheckBox1Click(); // "výběr pro tisk"
    // The list again under the same condition and order (after a payment was written).
    void reloadList();

    const RowCondition& filtrTXT() const { return filtrTXT_; }
    SaldoStore& store() { return store_; }
    SaldoQueryModel* model() const { return model_; }
    bool quiet() const { return quiet_; }
    // The key of the current invoice (CFAKT / CISLOC) and its id; empty without a current row.
    QVariant currentField(const QString& field) const;
    bool moveToKey(const QString& field, const QString& value);
    // Opens on some invoices only (the overview's bar): the choice "jen neuhrazené", no dates
    // ticked and `condition` besides the grid filter, named in the title. The stored dates stay
    // as they were for the next plain opening. Called before the window is shown.
    void preset(const RowCondition& condition, const QString& title);
    const RowCondition& presetCondition() const { return preset_; }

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
    SaldoWindow(Session& session, Picker& picker, SaldoStore::Kind kind, const QString& section,
                const QString& layoutName, QWidget* parent);
    ~SaldoWindow() override;

    // The bottom area under the invoice grid.
    void setBottom(QWidget* bottom);
    // The current invoice changed (or the quiet state ended): reload the detail grids.
    virtual void loadDetails() = 0;
    virtual void clearDetails() = 0;

    void showEvent(QShowEvent* e) override;
    void done(int r) override;
    // A grid's columns to their contents (the invoice grid's on the first screen, where no saved
    // layout says otherwise).
    static void fitColumns(QTableView& grid);
    // A detail grid's columns fitted once, on its first rows, so that they do not jump from
    // invoice to invoice.
    static void fitOnce(QTableView& grid, bool& fitted);

    Session& session_;

private:
    FilterColumn filterColumn(int column) const override;
    QVariant currentValue(const QString& field) const override;
    void filterChanged(const RowCondition& fragment) override;
    void sortBy(const QString& field, bool descending) override;
    RowCondition searchCondition() const override { return filtrTXT_; }
    void setQuiet(bool quiet) override;
    void moveToId(const QString& id) override;

    void FormShow();
    void dateChanged(QCheckBox* box);
    void currentChanged();
    QString layoutFile() const;
    QList<ColumnLayout::Column> designedColumns() const;

    SaldoStore store_;
    QString section_;
    QString layoutName_;
    FormStorage* storage_ = nullptr;
    SaldoQueryModel* model_ = nullptr;
    RowCondition gridFilter_;
    RowCondition preset_;
    bool presetOn_ = false;
    RowCondition filtrTXT_;
    QString sortField_;
    bool sortDescending_ = false;
    bool quiet_ = true;
};
