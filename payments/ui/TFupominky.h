#pragma once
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
// or by e-mail to every payer at once ("odeslat všem"). The work is done by Reminders.
class TFupominky : public QDialog {
    Q_OBJECT
public:
    explicit TFupominky(Session& session, Reminders::Sender sender = {}, QWidget* parent = nullptr);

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

    Reminders& reminders() { return reminders_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    // The payer of the current row; refused without one.
    PayerKey currentPayer() const;
    void sendCurrent(Reminders::Way way);
    void showCount(const QString& before = {});

    Session& session_;
    Reminders reminders_;
    ReminderListModel* model_ = nullptr;
    QSortFilterProxyModel* proxy_ = nullptr;
};
