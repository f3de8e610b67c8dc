#pragma once
#include "core/KeepAlive.h"
#include "core/OrderList.h"
#include "core/OrderListHost.h"
#include "core/ui/MainWindowControls.h"
#include <functional>

#include <QDateTime>
#include <QMainWindow>
#include <memory>

class QAction;
class QCheckBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QSpinBox;
class QSqlQueryModel;
class QTableView;
class QTimer;
class QWidget;
class FormStorage;
class GridFilterMenu;
class OrderListFilter;
class PickerOnFirstUse;
class OrderListModel;
class OrderListSums;
struct Session;

// The main window: the list of orders of one year (day, month), their stops, the sums, the
// refresh and the print of the list, and the menu from which every other window is reached.
// The menu's commands are connected by each subsystem's wiring (app/main.cpp); other windows
// see the list through OrderListHost only, and the wiring gets the controls it connects from
// documentButtons() and orderGrid().
class TForm1 : public QMainWindow, public OrderListHost {
    Q_OBJECT
public:
    explicit TForm1(Session& session);
    ~TForm1() override;

    // Builds the list anew from the year, day and month selectors.
    void UdelejSQL();

    QString currentCisloc() const override;
    QVariant currentValue(const QString& field) const override;
    // An order that the rebuilt list does not hold because it is of another year (a new order
    // while an earlier year is listed) brings the list to the order's year.
    void reloadAndMoveTo(const QString& cisloc) override;
    // "pro měsíc" ticked with that month, "pro den" cleared, the year set; the list rebuilt.
    void showMonth(int year, int month) override;
    // Runs the action once the list has been painted for the first time (or a second after it
    // was asked for, when it is not painted): work the first screen does not need.
    void afterFirstPaint(std::function<void()> action);
    // This workstation's marks of orders were released before the window was first shown (with
    // the connection, at the start): the first rebuild does not release them again.
    void marksReleasedAtStart() { marksReleased_ = true; }
    // Whether the sums of the last rebuild are still to be shown (they follow its first screen).
    bool sumsPending() const { return sumsPending_; }
    // "OBJ", "CMR, DL", "FaV", "email FaV+DL" and the list they follow, for the documents.
    DocumentButtons documentButtons() const;
    // The order list's grid (its column layout is saved from the menu).
    QTableView& orderGrid() const;

Q_SIGNALS:
    // The sums of the last rebuild are shown.
    void sumsShown();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // Event handlers, named after control and event.
    void Button1Click(); // print the list
    void Button2Click(); // "aktualizuj"
    void Timer1Timer();  // keep-alive

    void buildWidgets();
    // An event handler: the method run under guarded(), so a failure is shown and stops there.
    std::function<void()> guardedCall(void (TForm1::*method)());
    void createOnStart();
    void scheduleSums(const RowCondition& condition);
    void showSums(const OrderList::Sums& sums);
    void onCurrentRow();
    void showStops(const QString& cisloc);
    // The stop grids get their models once the list has been painted or stops are shown.
    void attachStopModels();
    void moveToCisloc(const QString& cisloc);
    // "Rok" set to the year without rebuilding the list (its range widened to take it).
    void setYearQuietly(int year);

    Session& session_;
    bool shownOnce_ = false;
    // The history record and fauhr are written once the list is first painted.
    bool startRecordDue_ = false;
    QDateTime startedAt_;
    bool quiet_ = false;
    // Rebuilds ask for their sums by number; only the last one's are shown.
    int sumsAsked_ = 0;
    bool sumsPending_ = false;
    bool firstSums_ = true;         // the first rebuild's sums wait for the list's first paint
    OrderListSums* sums_ = nullptr; // read on a connection of their own
    RowCondition lastSumsCondition_;
    OrderList list_;
    std::unique_ptr<FormStorage> storage_;
    QString filtrTXT_;
    // The pick-list (created on its first use, reused) and the grid filter, sort and search of
    // the list.
    PickerOnFirstUse* hledat_ = nullptr;
    std::unique_ptr<OrderListFilter> filterHost_;
    GridFilterMenu* filterMenu_ = nullptr;
    QDateTime ucas_;
    // Whether the current order allows "Oprava NC, PC" (it has an issued invoice).
    bool opravaNCPCpovolena_ = false;
    bool amountsFitted_ = false; // the money columns were widened for the first screen
    bool firstStopsAsked_ = false;
    bool marksReleased_ = false; // by the start, for the first rebuild
    KeepAlive keepAlive_;

    // Controls with their designer names.
    QWidget* Panel1 = nullptr;
    QSpinBox* RxSpinEdit1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QDateEdit* DateEdit1 = nullptr;
    QCheckBox* CheckBox2mesic = nullptr;
    QPushButton* Button1 = nullptr;
    QLabel* LabelProvize = nullptr;
    QPushButton* Button2 = nullptr;
    QLabel* Label2 = nullptr;
    QTableView* DBGrid1 = nullptr;
    QTableView* DBGrid2 = nullptr;
    QTableView* DBGrid3 = nullptr;
    QPushButton* ButtonOBJ = nullptr;
    QPushButton* ButtonFaP = nullptr;
    QPushButton* ButtonDL = nullptr;
    QPushButton* ButtonFaV = nullptr;
    QPushButton* Button3 = nullptr;
    QAction* OpravaNCPC = nullptr;
    QTimer* Timer1 = nullptr;

    OrderListModel* model_ = nullptr;
    QSqlQueryModel* nakladky_ = nullptr;
    QSqlQueryModel* vykladky_ = nullptr;
};
