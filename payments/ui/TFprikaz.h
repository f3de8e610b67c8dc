#pragma once
#include "core/ui/GridFilterMenu.h"

#include <QDialog>

#include <functional>

class PaymentOrderEditor;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableView;
struct Session;

// "Vytvoření příkazu k úhradě": the payment-order editor's window, created once at start and shown
// modally; every showing builds the list anew. A thin shell over PaymentOrderEditor: every event
// copies the dates into the editor, runs one editor method in guarded(), and shows the editor's
// state again.
class TFprikaz : public QDialog, private GridFilterHost {
    Q_OBJECT
public:
    // designMode: the listing's template opens in the editor instead of the preview.
    TFprikaz(Session& session, PaymentOrderEditor& editor, Picker& picker, bool designMode,
             QWidget* parent = nullptr);
    ~TFprikaz() override;

    // Esc or the close box: with amounts entered and no batch made of them, only after "Zahodit
    // rozepsané změny?" is answered Yes. "zpět" closes at once.
    void reject() override;

    // Controls with their designer names.
    QWidget* Panel1 = nullptr;
    QLabel* Label1 = nullptr; // "splatnost do"
    QDateEdit* DateEdit1 = nullptr;
    QLabel* Label2 = nullptr; // "banka"
    QComboBox* ComboBox1 = nullptr;
    QLabel* Label3 = nullptr;       // currency
    QPushButton* Button4 = nullptr; // "smazat poslední dávku č. "
    QPushButton* Button5 = nullptr; // "uložit nastavení"
    QPushButton* Button6 = nullptr; // "smazat nastavení"
    QTableView* DBGrid1 = nullptr;
    QLabel* Label4 = nullptr; // "celkem"
    QLabel* Label5 = nullptr; // count
    QLabel* Label6 = nullptr; // sum
    QLabel* Label7 = nullptr; // currency
    QLabel* Label8 = nullptr; // "datum splatnosti příkazu"
    QDateEdit* DateEdit2 = nullptr;
    QLabel* Label9 = nullptr;       // bank folder
    QPushButton* Button1 = nullptr; // "opis"
    QPushButton* Button2 = nullptr; // "soubor pro banku"
    QPushButton* Button3 = nullptr; // "zpět"
    GridFilterMenu* PopupMenu1 = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build(Picker& picker);
    // One event: the dates into the editor, the action in guarded(), the editor's state shown.
    bool act(const std::function<void()>& action);
    void toEditor();
    void fromEditor();
    void showTotals();
    void applySavedLayout();
    void opis();

    // GridFilterHost: sort and search only, never on "příkaz F5".
    FilterColumn filterColumn(int column) const override;
    QVariant currentValue(const QString& field) const override;
    void filterChanged(const RowCondition&) override {}
    void sortBy(const QString& field, bool descending) override;
    RowCondition searchCondition() const override { return {}; }
    void setQuiet(bool) override {}
    void moveToId(const QString& id) override;

    Session& session_;
    PaymentOrderEditor& editor_;
    bool designMode_;
    bool syncing_ = false;
    QByteArray headerState_;
};
