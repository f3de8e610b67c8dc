#include "core/ui/Unit1.h"

#include "common/IniFile.h"
#include "common/ui/AccessibleNames.h"
#include "common/ui/FormStorage.h"
#include "common/ui/Guard.h"
#include "core/KeepAlive.h"
#include "core/OrderListModel.h"
#include "core/OrderStops.h"
#include "core/Session.h"
#include "core/Startup.h"
#include "core/StopGridModel.h"
#include "core/ui/AmountColumns.h"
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
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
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

TForm1::TForm1(Session& session)
    : session_(session), list_(session.db, session.cisloPC), keepAlive_(session.db, session.dialogs) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("  Objednávky spedice"));
    buildWidgets();
    buildMainMenu(*this);
    OpravaNCPC = findChild<QAction*>(QStringLiteral("OpravaNCPC"));
    // A double click on the list is "Oprava dokladu" on the current order.
    QAction* oprava = findChild<QAction*>(QStringLiteral("OpravaDokladu"));
    connect(DBGrid1, &QAbstractItemView::doubleClicked, oprava, [oprava] {
        if (oprava->isEnabled())
            oprava->trigger();
    });
    storage_ = std::make_unique<FormStorage>(QStringLiteral("TForm1"), this);
    storage_->add(QStringLiteral("RxSpinEdit1"), QStringLiteral("Value"));
    // The first start opens maximised, every later one as the user left the window.
    if (!storage_->restorePlacement(IniFile(session_.programFolder + QStringLiteral("dorva.ini"))))
        setWindowState(Qt::WindowMaximized);
    createOnStart();
}

TForm1::~TForm1() = default;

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
    DateEdit1->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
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
        m = new StopGridModel(this);
        grid->setModel(m);
        box->addWidget(grid);
        b->addLayout(box, 1);
    };
    detail(DBGrid2, "DBGrid2", QStringLiteral("nakládka"), nakladky_);
    detail(DBGrid3, "DBGrid3", QStringLiteral("vykládka"), vykladky_);
    v->addWidget(bottom);
    setCentralWidget(central);

    // Sort, search and the grid filter from the context menu of the three grids (history files
    // "dorva.Fi_" / "dorva.Te_" beside the program).
    hledat_ = new TFhledat(session_, this);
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

    connect(RxSpinEdit1, &QSpinBox::valueChanged, this,
            [this] { guarded(session_.dialogs, [this] { UdelejSQL(); }); });
    connect(CheckBox1, &QCheckBox::clicked, this,
            [this] { guarded(session_.dialogs, [this] { UdelejSQL(); }); });
    connect(CheckBox2mesic, &QCheckBox::clicked, this,
            [this] { guarded(session_.dialogs, [this] { UdelejSQL(); }); });
    connect(DateEdit1, &QDateEdit::dateChanged, this, [this] {
        if (CheckBox1->isChecked())
            guarded(session_.dialogs, [this] { UdelejSQL(); });
    });
    connect(Button1, &QPushButton::clicked, this,
            [this] { guarded(session_.dialogs, [this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this,
            [this] { guarded(session_.dialogs, [this] { Button2Click(); }); });
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { guarded(session_.dialogs, [this] { onCurrentRow(); }); });

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(30000);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
}

// Creation of the main window on an opened connection: sort and column layout. The history
// record (with the moment of the start) and fauhr follow once the list is shown. Without a
// connection (the server could not be reached and said so) the window opens with an empty list;
// later actions report their own errors.
void TForm1::createOnStart() {
    // The keep-alive runs in any case; it stays quiet while the connection is down.
    Timer1->start();
    if (!session_.db.isOpen())
        return;
    list_.resetSort();
    startedAt_ = session_.clock.now();
    startRecordDue_ = true;
    OrderListLayout::load(*DBGrid1, session_.programFolder);
}

void TForm1::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    if (shownOnce_)
        return;
    shownOnce_ = true;
    filtrTXT_.clear();
    DateEdit1->setDate(session_.clock.today());
    const IniFile ini(session_.programFolder + QStringLiteral("dorva.ini"));
    if (!session_.db.isOpen()) {
        // Without a connection the stored year is still taken (and written back on closing),
        // but no list is built: the start has already said that the server cannot be reached.
        const QSignalBlocker quiet(RxSpinEdit1);
        storage_->restore(ini);
        guarded(session_.dialogs, [this] { onCurrentRow(); });
        return;
    }
    const int before = RxSpinEdit1->value();
    storage_->restore(ini);
    // A stored year equal to the initial one changes nothing; the list is built here then.
    if (RxSpinEdit1->value() == before)
        guarded(session_.dialogs, [this] { UdelejSQL(); });
    // Neither the history record (its host name lookup included) nor fauhr decides the first
    // screen: both follow once the list has been painted (or after a second when it is not).
    // fauhr is rebuilt only after the record was written.
    if (startRecordDue_) {
        startRecordDue_ = false;
        new AfterFirstPaint(DBGrid1->viewport(), 1000, [this] {
            const bool recorded = guarded(session_.dialogs, [this] {
                Startup::writeHistory(session_.db, Startup::currentRecord(session_.cisloPC, startedAt_));
            });
            if (recorded)
                guarded(session_.dialogs, [this] { Startup::rebuildFauhr(session_.db); });
        });
    }
}

void TForm1::closeEvent(QCloseEvent* e) {
    IniFile ini(session_.programFolder + QStringLiteral("dorva.ini"));
    storage_->store(ini);
    storage_->storePlacement(ini);
    ini.save();
    e->accept();
}

void TForm1::UdelejSQL() {
    list_.releaseMarks();
    list_.year = RxSpinEdit1->value();
    list_.forDay = CheckBox1->isChecked();
    list_.day = DateEdit1->date();
    list_.forMonth = CheckBox2mesic->isChecked();
    const RowCondition condition = list_.condition();
    filtrTXT_ = condition.text();
    nakladky_->clear();
    vykladky_->clear();
    scheduleSums(condition);
    // The selected column stays selected: sort and filter commands act on it again.
    const int column = std::max(0, DBGrid1->currentIndex().column());
    model_->open(list_, condition);
    // The designed widths of the money columns are their least: on the first screen of orders
    // they widen to the amounts shown.
    if (!amountsFitted_ && model_->rowCount() > 0) {
        amountsFitted_ = true;
        QList<int> amounts;
        const auto& cols = OrderListModel::gridColumns();
        for (int c = 0; c < cols.size(); ++c)
            if (QStringList{"NC", "PC", "PROVIZE", "ZISK"}.contains(cols[c].field))
                amounts.append(c);
        widenToAmounts(*DBGrid1, amounts);
    }
    if (model_->rowCount() > 0)
        DBGrid1->setCurrentIndex(model_->index(0, column));
    else
        onCurrentRow();
}

// The sums scan the whole year and decide nothing on the first screen: they follow the first
// paint of the list (at the start, or a second when it is not painted) or the next turn of the
// event loop on a later rebuild. A rebuild in between supersedes them.
void TForm1::scheduleSums(const RowCondition& condition) {
    const int asked = ++sumsAsked_;
    sumsPending_ = true;
    auto show = [this, asked, condition] {
        if (asked != sumsAsked_)
            return;
        sumsPending_ = false;
        guarded(session_.dialogs, [&] { spoctiZ(condition); });
        Q_EMIT sumsShown();
    };
    if (firstSums_) {
        firstSums_ = false;
        new AfterFirstPaint(DBGrid1->viewport(), 1000, show);
    } else
        QTimer::singleShot(0, this, show);
}

void TForm1::spoctiZ(const RowCondition& condition) {
    const OrderList::Sums s = list_.spoctiZ(condition);
    Button1->setText(OrderList::formatWhole(s.zisk) + QStringLiteral(" CZK"));
    LabelProvize->setText(QStringLiteral("Provize: ") + OrderList::formatWhole(s.provize));
}

QVariant TForm1::currentValue(const QString& field) const {
    const int row = DBGrid1->currentIndex().row();
    return row < 0 ? QVariant() : model_->value(row, field);
}

QString TForm1::currentCisloc() const {
    return currentValue(QStringLiteral("CISLOC")).toString();
}

void TForm1::reloadAndMoveTo(const QString& cisloc) {
    UdelejSQL();
    moveToCisloc(cisloc);
}

void TForm1::onCurrentRow() {
    const int row = DBGrid1->currentIndex().row();
    if (row >= 0) {
        const QDate d = model_->value(row, QStringLiteral("DATUM")).toDate();
        if (d.isValid()) {
            list_.month = d.month();
            CheckBox2mesic->setText(QStringLiteral("pro měsíc ") + QString::number(d.month()));
        }
    }
    nakladky_->clear();
    vykladky_->clear();
    if (quiet_)
        return;
    // Without a current order (an empty list) nothing is invoiced: "FaV" struck through and
    // "Oprava NC, PC" disabled, as for an order without an invoice.
    const QString cislofakt = currentValue(QStringLiteral("CISLOFAKT")).toString();
    opravaNCPCpovolena_ = row >= 0 && !cislofakt.isEmpty() && cislofakt != QLatin1String("N");
    QFont f = ButtonFaV->font();
    f.setStrikeOut(!opravaNCPCpovolena_);
    ButtonFaV->setFont(f);
    OpravaNCPC->setEnabled(opravaNCPCpovolena_ && OpravaNCPC->property("wired").toBool());
    if (row < 0)
        return;

    const QString cisloc = currentCisloc();
    nakladky_->setQuery(OrderStops::loading(session_.db, cisloc));
    vykladky_->setQuery(OrderStops::unloading(session_.db, cisloc));
    for (QTableView* g : {DBGrid2, DBGrid3}) {
        g->setColumnWidth(0, 20);
        g->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    }
    DBGrid3->setColumnWidth(2, 80);
}

void TForm1::moveToCisloc(const QString& cisloc) {
    const int r = model_->rowOfCisloc(cisloc);
    if (r >= 0)
        DBGrid1->setCurrentIndex(model_->index(r, 0));
}

void TForm1::Button2Click() {
    const QString cisloc = currentCisloc();
    const QDateTime updated = list_.updateTime();
    if (updated.isValid() && ucas_.isValid() && updated <= ucas_)
        return; // nothing changed since the list was built
    ucas_ = updated;
    UdelejSQL();
    moveToCisloc(cisloc);
}

void TForm1::Button1Click() {
    QString title = filterMenu_->filter().textFiltr();
    if (CheckBox1->isChecked())
        title += QStringLiteral(", datum: ") + DateEdit1->date().toString(QStringLiteral("dd.MM.yyyy"));
    QCoreApplication::processEvents();
    session_.processes.run(session_.programFolder + QStringLiteral("fosk"),
                           {QStringLiteral("/SEST1"), filtrTXT_, title}, false, true);
    QCoreApplication::processEvents();
}

void TForm1::Timer1Timer() {
    Timer1->stop();
    keepAlive_.tick();
    Timer1->start();
}
