#pragma once
#include "core/ui/GridFilterMenu.h"
#include "payments/Reminders.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class ReminderListModel;
struct Session;

// "Upomínky": the issued invoices past their due date and not paid in full, and the reminders of
// the chosen level: for the current row's payer as a PDF ("PDF") or by e-mail ("odeslat e-mailem"),
// or by e-mail to every payer at once ("odeslat všem"). The work is done by Reminders. The grid
// has the shared sort, column search and grid filter; "odeslat všem" goes to the payers listed.
class TFupominky : public QDialog, private GridFilterHost {
    Q_OBJECT
public:
    TFupominky(Session& session, Picker& picker, Reminders::Sender sender = {}, QWidget* parent = nullptr);

    void UdelejSQL();    // the list again
    void Button1Click(); // "PDF"
    void Button2Click(); // "odeslat e-mailem"
    void Button3Click(); // "odeslat všem"
    void Button4Click(); // "repo sazby ČNB"
    int level() const;   // 1 to 3, from ComboBox1

    QComboBox* ComboBox1 = nullptr; // "úroveň"
    QLineEdit* Edit1 = nullptr;     // "hledat"
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* Button5 = nullptr; // "zpět"
    QTableView* DBGrid1 = nullptr;
    QLabel* Label1 = nullptr; // what was done last, and the count
    QLabel* Label2 = nullptr; // "filtr: ..." while a grid filter is shown
    GridFilterMenu* PopupMenu1 = nullptr;

    Reminders& reminders() { return reminders_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    // GridFilterHost: the columns read from fakt (and the amount left); the days overdue and the
    // last reminder are not filtered.
    FilterColumn filterColumn(int column) const override;
    QVariant currentValue(const QString& field) const override;
    void filterChanged(const RowCondition& fragment) override;
    void sortBy(const QString& field, bool descending) override;
    RowCondition searchCondition() const override;
    void setQuiet(bool) override {}
    void moveToId(const QString& id) override;
    int columnOf(const QString& field) const;

    // The payer of the current row; refused without one.
    PayerKey currentPayer() const;
    void sendCurrent(Reminders::Way way);
    void showCount(const QString& before = {});

    Session& session_;
    Reminders reminders_;
    ReminderListModel* model_ = nullptr;
    QSortFilterProxyModel* proxy_ = nullptr;
    RowCondition gridFilter_;
};
