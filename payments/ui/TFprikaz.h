#pragma once
#include "core/ui/GridFilterMenu.h"
#include "payments/BankSettings.h"
#include "payments/PaymentOrderStore.h"

#include <QDialog>

class PaymentOrderModel;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableView;
class TFaboKPC;
struct Session;

// "Vytvoření příkazu k úhradě": the received invoices due up to a date, the amount to pay now of
// each, the listing ("opis"), the batch for the bank ("soubor pro banku") and the deletion of the
// last batch. Created once at start and shown modally; every showing builds the list anew.
class TFprikaz : public QDialog, private GridFilterHost {
    Q_OBJECT
public:
    TFprikaz(Session& session, Picker& picker, TFaboKPC& bankFiles, bool designMode,
             QWidget* parent = nullptr);

    void FormShow();
    void DateEdit1Change(); // the due-date limit: rebuild the list
    void ComboBox1Change(); // the bank: CZK (ABO files) or the EUR account (SEPA file)
    void Button1Click();    // "opis"
    void Button2Click();    // "soubor pro banku"
    void Button4Click();    // "smazat poslední dávku č. "
    void Button5Click();    // "uložit nastavení"
    void Button6Click();    // "smazat nastavení"
    void DBGrid1KeyF5();    // F5: the current row's whole rest
    void spoctiZ();         // the totals of the bottom bar

    PaymentOrderStore& store() { return store_; }
    PaymentOrderModel* model() const { return model_; }
    int lastBatch() const { return lastBatch_; }

    // Controls with their designer names.
    QWidget* Panel1 = nullptr;
    QLabel* Label1 = nullptr; // "splatnost do"
    QDateEdit* DateEdit1 = nullptr;
    QLabel* Label2 = nullptr; // "banka"
    QComboBox* ComboBox1 = nullptr;
    QLabel* Label3 = nullptr; // currency
    QPushButton* Button4 = nullptr;
    QPushButton* Button5 = nullptr;
    QPushButton* Button6 = nullptr;
    QTableView* DBGrid1 = nullptr;
    QLabel* Label4 = nullptr; // "celkem"
    QLabel* Label5 = nullptr; // count
    QLabel* Label6 = nullptr; // sum
    QLabel* Label7 = nullptr; // currency
    QLabel* Label8 = nullptr; // "datum splatnosti příkazu"
    QDateEdit* DateEdit2 = nullptr;
    QLabel* Label9 = nullptr; // bank folder
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    GridFilterMenu* PopupMenu1 = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // GridFilterHost: sort and search only, never on "příkaz F5".
    FilterColumn filterColumn(int column) const override;
    QVariant currentValue(const QString& field) const override;
    void filterChanged(const RowCondition&) override {}
    void sortBy(const QString& field, bool descending) override;
    RowCondition searchCondition() const override { return {}; }
    void setQuiet(bool) override {}
    void moveToId(const QString& id) override;

    void rebuild();
    bool payDateAccepted();
    QString layoutFile() const;

    Session& session_;
    TFaboKPC& bankFiles_;
    bool designMode_;
    PaymentOrderStore store_;
    PaymentOrderModel* model_ = nullptr;
    QList<BankSettings> banks_;
    BankSettings bank_;
    QString bankFolder_;
    bool keepEntered_ = false;
    int lastBatch_ = 0;
    QByteArray headerState_;
};
