#pragma once
#include "common/ConnectionSettings.h"
#include "common/Db.h"
#include "core/ColumnLayout.h"
#include "core/OrderList.h"

#include <QDateTime>
#include <QMainWindow>
#include <QPointer>
#include <memory>

class QAction;
class QCheckBox;
class QDateEdit;
class QLabel;
class QMenu;
class QPushButton;
class QSpinBox;
class QSqlQueryModel;
class QTableView;
class QTimer;
class QWidget;
class Clock;
class Dialogs;
class FormStorage;
class OrderListModel;
class ProcessRunner;

// What the main window needs from its surroundings: boxes, child processes, the clock and the
// program folder.
struct MainContext {
    Dialogs& dialogs;
    ProcessRunner& processes;
    const Clock& clock;
    QString programFolder;  // with a trailing "/"
};

// The main window: the list of orders of one year (day, month), their stops, the sums, the
// refresh and the print of the list, and the menu from which every other window is reached.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    TForm1(MainContext context, const ConnectionSettings& settings);
    ~TForm1() override;

    // Public to the other windows of the program.
    Db& db() { return db_; }
    QString cisloPC;
    QString filtrTXT;
    QString textFiltr;
    QString JakySLO;
    bool smazSlo = false;
    QDateTime Ucas;

    void UdelejSQL();
    void spoctiZ();
    bool isConnected() const { return connected_; }

    // The current order's value of a column (obj columns, cfakt, pfa).
    QVariant current(const QString& field) const;
    OrderList& list() { return list_; }
    OrderListModel* model() const { return model_; }

    // Event handlers, named after control and event.
    void Button1Click();   // print the list
    void Button2Click();   // "aktualizuj"
    void Timer1Timer();    // keep-alive
    void OdblokovaniClick();
    void UlozitSloupceClick();
    void SmazatSloupceClick();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void buildWidgets();
    void buildMenu();
    void createOnStart();
    void onCurrentRow();
    void moveToCisloc(const QString& cisloc);
    void loadLayout();
    void saveLayout();
    QString layoutFile() const;
    static QList<ColumnLayout::Column> designedColumns();
    QAction* addItem(QMenu* menu, const QString& objectName, const QString& text, bool wired);

    MainContext ctx_;
    ConnectionSettings settings_;
    Db db_;
    bool connected_ = false;
    bool shownOnce_ = false;
    bool rebuiltOnShow_ = false;
    bool quiet_ = false;
    OrderList list_;
    std::unique_ptr<FormStorage> storage_;

public:
    // Controls with their designer names (read by tests and by the other windows).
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
    // Whether the current order allows "Oprava NC, PC" (it has an issued invoice).
    bool opravaNCPCpovolena = false;

private:
    OrderListModel* model_ = nullptr;
    QSqlQueryModel* nakladky_ = nullptr;
    QSqlQueryModel* vykladky_ = nullptr;
};
