// The widgets of the main window with their designer names, and the events they forward.
#include "core/ui/Unit1.h"

#include "common/CzechFormat.h"
#include "common/IniFile.h"
#include "common/ui/AccessibleNames.h"
#include "common/ui/FormStorage.h"
#include "common/ui/Guard.h"
#include "core/KeepAlive.h"
#include "core/OrderListExport.h"
#include "core/OrderListModel.h"
#include "core/OrderStops.h"
#include "core/Session.h"
#include "core/Startup.h"
#include "core/StopGridModel.h"
#include "core/ui/AmountColumns.h"
#include "core/ui/GridExportMenu.h"
#include "core/ui/GridFilterMenu.h"
#include "core/ui/MainMenu.h"
#include "core/ui/OrderListFilter.h"
#include "core/ui/OrderListLayout.h"
#include "core/ui/TFhledat.h"
#include "core/ui/WidgetEvents.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int TopBarHeight = 41;

QTableView* makeGrid(QWidget* parent, const QString& name) {
    auto* g = new QTableView(parent);
    g->setObjectName(name);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->setDefaultSectionSize(20);
    g->verticalHeader()->setVisible(false);
    return g;
}
} // namespace

void TForm1::buildWidgets() {
    auto* central = new QWidget(this);
    auto* v = new QVBoxLayout(central);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    Panel1 = new QWidget(central);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(TopBarHeight);
    auto* top = new QVBoxLayout(Panel1);
    top->setContentsMargins(6, 4, 6, 2);
    auto* row = new QHBoxLayout;
    auto* rok = new QLabel(QStringLiteral("&Rok"), Panel1);
    row->addWidget(rok);
    RxSpinEdit1 = new QSpinBox(Panel1);
    nameByLabel(rok, RxSpinEdit1);
    RxSpinEdit1->setObjectName(QStringLiteral("RxSpinEdit1"));
    RxSpinEdit1->setRange(2021, 2030);
    RxSpinEdit1->setValue(2021);
    row->addWidget(RxSpinEdit1);
    CheckBox1 = new QCheckBox(QStringLiteral("pro den"), Panel1);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    row->addWidget(CheckBox1);
    DateEdit1 = new QDateEdit(Panel1);
    DateEdit1->setObjectName(QStringLiteral("DateEdit1"));
    DateEdit1->setCalendarPopup(true);
    DateEdit1->setDisplayFormat(CzechFormat::dateEditFormat());
    DateEdit1->setAccessibleName(QStringLiteral("den"));
    row->addWidget(DateEdit1);
    CheckBox2mesic = new QCheckBox(QStringLiteral("pro měsíc"), Panel1);
    CheckBox2mesic->setObjectName(QStringLiteral("CheckBox2mesic"));
    row->addWidget(CheckBox2mesic);
    Button1 = new QPushButton(Panel1);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setMinimumWidth(140);
    Button1->setAccessibleDescription(QStringLiteral("tisk seznamu")); // its caption is the profit sum
    row->addWidget(Button1);
    LabelProvize = new QLabel(QStringLiteral("Provize: "), Panel1);
    LabelProvize->setObjectName(QStringLiteral("LabelProvize"));
    row->addWidget(LabelProvize);
    Button2 = new QPushButton(QStringLiteral("aktualizuj"), Panel1);
    Button2->setObjectName(QStringLiteral("Button2"));
    row->addWidget(Button2);
    row->addStretch(1);
    top->addLayout(row);
    Label2 = new QLabel(Panel1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->hide();
    top->addWidget(Label2);
    v->addWidget(Panel1);

    DBGrid1 = makeGrid(central, QStringLiteral("DBGrid1"));
    DBGrid1->setAccessibleName(QStringLiteral("objednávky"));
    model_ = new OrderListModel(this);
    model_->setErrorHandler(
        [this](const QString& text) { guarded(session_.dialogs, [&] { throw DbError(text); }); });
    DBGrid1->setModel(model_);
    // Ctrl+End goes to the last order of the list, not of the rows read so far.
    DBGrid1->installEventFilter(
        new JumpToEnd(DBGrid1, [this] { guarded(session_.dialogs, [this] { model_->fetchAll(); }); }));
    DBGrid1->horizontalHeader()->setSectionsMovable(true);
    const auto& cols = OrderListModel::gridColumns();
    for (int i = 0; i < cols.size(); ++i)
        if (cols[i].width > 0)
            DBGrid1->setColumnWidth(i, cols[i].width);
    v->addWidget(DBGrid1, 1);

    auto* bottom = new QWidget(central);
    bottom->setFixedHeight(255);
    auto* b = new QHBoxLayout(bottom);
    b->setContentsMargins(4, 4, 4, 4);
    auto* buttons = new QVBoxLayout;
    auto button = [&](QPushButton*& p, const char* name, const QString& text) {
        p = new QPushButton(text, bottom);
        p->setObjectName(QString::fromLatin1(name));
        p->setEnabled(false); // their actions act on a known current order; wired with those windows
        buttons->addWidget(p);
    };
    button(ButtonOBJ, "ButtonOBJ", QStringLiteral("OBJ"));
    button(ButtonFaP, "ButtonFaP", QStringLiteral("FaP"));
    button(ButtonDL, "ButtonDL", QStringLiteral("CMR, DL"));
    button(ButtonFaV, "ButtonFaV", QStringLiteral("FaV"));
    button(Button3, "Button3", QStringLiteral("email FaV+DL"));
    buttons->addStretch(1);
    b->addLayout(buttons);
    auto detail = [&](QTableView*& grid, const char* name, const QString& title, QSqlQueryModel*& m) {
        auto* box = new QVBoxLayout;
        auto* caption = new QLabel(title, bottom);
        caption->setAlignment(Qt::AlignCenter);
        caption->setStyleSheet(QStringLiteral("background: palette(mid);"));
        box->addWidget(caption);
        grid = makeGrid(bottom, QString::fromLatin1(name));
        nameByLabel(caption, grid);
        // The model goes to its grid after the list's first paint (attachStopModels()): empty, it
        // paints as a grid without one.
        m = new StopGridModel(this);
        box->addWidget(grid);
        b->addLayout(box, 1);
    };
    detail(DBGrid2, "DBGrid2", QStringLiteral("nakládka"), nakladky_);
    detail(DBGrid3, "DBGrid3", QStringLiteral("vykládka"), vykladky_);
    v->addWidget(bottom);
    setCentralWidget(central);
    new AfterFirstPaint(DBGrid1->viewport(), 1000, [this] { attachStopModels(); });

    // Sort, search and the grid filter from the context menu of the three grids (history files
    // "dorva.Fi_" / "dorva.Te_" beside the program).
    hledat_ = new PickerOnFirstUse(session_, this);
    filterHost_ = std::make_unique<OrderListFilter>(
        list_, *model_, *DBGrid1, [this] { UdelejSQL(); },
        [this](bool quiet) {
            quiet_ = quiet;
            if (!quiet)
                onCurrentRow();
        });
    GridFilterSetup filter;
    filter.grid = DBGrid1;
    filter.moreGrids = {DBGrid2, DBGrid3};
    filter.topBar = Panel1;
    filter.label = Label2;
    filter.historyBase = session_.programFolder + QStringLiteral("dorva");
    filter.columns = [this] { return list_.columns(); };
    filterMenu_ = new GridFilterMenu(filter, *filterHost_, *hledat_, session_.dialogs, this);
    GridExportMenu::install(*DBGrid1, session_, filterMenu_->menu(), orderListExport(*model_));

    connect(RxSpinEdit1, &QSpinBox::valueChanged, this, guardedCall(&TForm1::UdelejSQL));
    connect(CheckBox1, &QCheckBox::clicked, this, guardedCall(&TForm1::UdelejSQL));
    connect(CheckBox2mesic, &QCheckBox::clicked, this, guardedCall(&TForm1::UdelejSQL));
    connect(DateEdit1, &QDateEdit::dateChanged, this, [this] {
        if (CheckBox1->isChecked())
            guardedCall (&TForm1::UdelejSQL)();
    });
    connect(Button1, &QPushButton::clicked, this, guardedCall(&TForm1::Button1Click));
    connect(Button2, &QPushButton::clicked, this, guardedCall(&TForm1::Button2Click));
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            guardedCall(&TForm1::onCurrentRow));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(30000);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
}
