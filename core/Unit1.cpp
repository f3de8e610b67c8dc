#include "core/Unit1.h"

#include "common/Clock.h"
#include "common/Dialogs.h"
#include "common/Guard.h"
#include "common/IniFile.h"
#include "core/ColumnLayout.h"
#include "core/FormStorage.h"
#include "core/OrderListModel.h"
#include "core/Startup.h"
#include "core/services/ProcessRunner.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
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

TForm1::TForm1(MainContext context, const ConnectionSettings& settings)
    : ctx_(context), settings_(settings), db_(QSqlDatabase()), list_(db_, settings.cisloPC) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("  Objednávky spedice"));
    cisloPC = settings.cisloPC;
    buildWidgets();
    buildMenu();
    storage_ = std::make_unique<FormStorage>(QStringLiteral("TForm1"), this);
    storage_->add(QStringLiteral("RxSpinEdit1"), QStringLiteral("Value"));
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
    row->addWidget(new QLabel(QStringLiteral("Rok"), Panel1));
    RxSpinEdit1 = new QSpinBox(Panel1);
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
    row->addWidget(DateEdit1);
    CheckBox2mesic = new QCheckBox(QStringLiteral("pro měsíc"), Panel1);
    CheckBox2mesic->setObjectName(QStringLiteral("CheckBox2mesic"));
    row->addWidget(CheckBox2mesic);
    Button1 = new QPushButton(Panel1);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setMinimumWidth(140);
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
    model_ = new OrderListModel(this);
    DBGrid1->setModel(model_);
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
        p->setEnabled(false);  // their actions act on a known current order; wired with those windows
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
        m = new QSqlQueryModel(this);
        grid->setModel(m);
        box->addWidget(grid);
        b->addLayout(box, 1);
    };
    detail(DBGrid2, "DBGrid2", QStringLiteral("nakládka"), nakladky_);
    detail(DBGrid3, "DBGrid3", QStringLiteral("vykládka"), vykladky_);
    v->addWidget(bottom);
    setCentralWidget(central);

    connect(RxSpinEdit1, &QSpinBox::valueChanged, this, [this] { guarded(ctx_.dialogs, [this] { UdelejSQL(); }); });
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { guarded(ctx_.dialogs, [this] { UdelejSQL(); }); });
    connect(CheckBox2mesic, &QCheckBox::clicked, this,
            [this] { guarded(ctx_.dialogs, [this] { UdelejSQL(); }); });
    connect(DateEdit1, &QDateEdit::dateChanged, this, [this] {
        if (CheckBox1->isChecked())
            guarded(ctx_.dialogs, [this] { UdelejSQL(); });
    });
    connect(Button1, &QPushButton::clicked, this, [this] { guarded(ctx_.dialogs, [this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { guarded(ctx_.dialogs, [this] { Button2Click(); }); });
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { guarded(ctx_.dialogs, [this] { onCurrentRow(); }); });

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(30000);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
}

QAction* TForm1::addItem(QMenu* menu, const QString& objectName, const QString& text, bool wired) {
    QAction* a = menu->addAction(text);
    a->setObjectName(objectName);
    // Commands whose windows are not part of this build yet stay visible but disabled.
    a->setEnabled(wired);
    a->setProperty("wired", wired);
    return a;
}

void TForm1::buildMenu() {
    QMenu* m = menuBar()->addMenu(QStringLiteral("Hlavní nabídka"));
    addItem(m, "NovyDoklad", QStringLiteral("Nový doklad"), false)->setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
    addItem(m, "KopieDokladu", QStringLiteral("Kopie dokladu"), false);
    QAction* oprava = addItem(m, "OpravaDokladu", QStringLiteral("Oprava dokladu"), false);
    // A double click on the list is "Oprava dokladu" on the current order.
    connect(DBGrid1, &QAbstractItemView::doubleClicked, oprava, [oprava] {
        if (oprava->isEnabled())
            oprava->trigger();
    });
    OpravaNCPC = addItem(m, "OpravaNCPC", QStringLiteral("Oprava NC, PC"), false);
    addItem(m, "GeneraceFaktury", QStringLiteral("Generace faktury"), false);
    addItem(m, "OpravaFaktury", QStringLiteral("Oprava faktury"), false);
    addItem(m, "TiskFaktury", QStringLiteral("Tisk fakrury"), false);
    addItem(m, "TiskOpravnyDD", QStringLiteral("Tisk opravný DD"), false);
    addItem(m, "PrijataFaktura", QStringLiteral("Přijatá faktura"), false);

    m = menuBar()->addMenu(QStringLiteral("Číselníky"));
    addItem(m, "KurzMeny", QStringLiteral("Kurz, měny"), false);
    addItem(m, "AdresarPlatce", QStringLiteral("Adresář - plátce"), false);
    addItem(m, "AdresarDopravce", QStringLiteral("Adresář - dopravce"), false);

    m = menuBar()->addMenu(QStringLiteral("Banka"));
    addItem(m, "SaldoVF", QStringLiteral("Saldo VF"), false);
    addItem(m, "UhradaZBanky", QStringLiteral("Úhrada z banky"), false);
    addItem(m, "ZapisUhrady", QStringLiteral("Zápis úhrady"), false);
    addItem(m, "SaldoPF", QStringLiteral("Saldo PF"), false);
    addItem(m, "PrikazKUhrade", QStringLiteral("Příkaz k úhradě"), false);

    m = menuBar()->addMenu(QStringLiteral("Servis"));
    addItem(m, "NastaveniProgramu", QStringLiteral("Nastavení programu"), false);
    connect(addItem(m, "OdblokovaniDokladu", QStringLiteral("Odblokování dokladů"), true), &QAction::triggered, this,
            [this] { guarded(ctx_.dialogs, [this] { OdblokovaniClick(); }); });
    addItem(m, "KontrolaVerze", QStringLiteral("Kontrola nové verze"), false);
    connect(addItem(m, "SmazatSloupce", QStringLiteral("Smazat uložení sloupců"), true), &QAction::triggered, this,
            [this] { SmazatSloupceClick(); });
    connect(addItem(m, "UlozitSloupce", QStringLiteral("Uložit nastavení sloupců"), true), &QAction::triggered, this,
            [this] { UlozitSloupceClick(); });

    m = menuBar()->addMenu(QStringLiteral("Konec"));
    connect(addItem(m, "Opravdu", QStringLiteral("Opravdu"), true), &QAction::triggered, this, &QWidget::close);
}

// Creation of the main window: connection, sort, history record, fauhr, column layout.
void TForm1::createOnStart() {
    connected_ = guarded(ctx_.dialogs, [this] {
        db_ = Db(Db::open(settings_, QStringLiteral("dorva")));
    });
    if (!connected_)
        return;  // the window opens with an empty list; later actions report their own errors
    list_.setridSQL1 = QStringLiteral("order by id DESC");
    const bool ok = guarded(ctx_.dialogs, [this] {
        Startup::writeHistory(db_, Startup::currentRecord(cisloPC, ctx_.clock.now()));
        Startup::rebuildFauhr(db_);
    });
    if (ok)
        loadLayout();
    Timer1->start();
}

void TForm1::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    if (shownOnce_)
        return;
    shownOnce_ = true;
    JakySLO = QStringLiteral("dorva");
    filtrTXT.clear();
    DateEdit1->setDate(ctx_.clock.today());
    if (!connected_)
        return;
    rebuiltOnShow_ = false;
    const int before = RxSpinEdit1->value();
    storage_->restore(IniFile(ctx_.programFolder + QStringLiteral("dorva.ini")));
    // A stored year equal to the initial one changes nothing; the list is built here then.
    if (RxSpinEdit1->value() == before)
        guarded(ctx_.dialogs, [this] { UdelejSQL(); });
}

void TForm1::closeEvent(QCloseEvent* e) {
    IniFile ini(ctx_.programFolder + QStringLiteral("dorva.ini"));
    storage_->store(ini);
    ini.save();
    if (smazSlo)
        for (const char* f : {"dorva.slo", "saldo.slo", "saldop.slo"})
            QFile::remove(ctx_.programFolder + QString::fromLatin1(f));
    e->accept();
}

void TForm1::UdelejSQL() {
    list_.releaseMarks();
    list_.year = RxSpinEdit1->value();
    list_.forDay = CheckBox1->isChecked();
    list_.day = DateEdit1->date();
    list_.forMonth = CheckBox2mesic->isChecked();
    const RowCondition condition = list_.condition();
    filtrTXT = condition.text();
    nakladky_->clear();
    vykladky_->clear();
    spoctiZ();
    const OrderList::Statement s = list_.listStatement(condition);
    QSqlQuery q = db_.select(s.sql, s.binds);
    model_->setQuery(std::move(q));
    if (model_->rowCount() > 0)
        DBGrid1->setCurrentIndex(model_->index(0, 0));
    else
        onCurrentRow();
}

void TForm1::spoctiZ() {
    const OrderList::Sums s = list_.spoctiZ(list_.condition());
    Button1->setText(OrderList::formatWhole(s.zisk) + QStringLiteral(" CZK"));
    LabelProvize->setText(QStringLiteral("Provize: ") + OrderList::formatWhole(s.provize));
}

QVariant TForm1::current(const QString& field) const {
    return model_->value(DBGrid1->currentIndex().row(), field);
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
    if (quiet_ || row < 0)
        return;
    const QString cislofakt = current(QStringLiteral("CISLOFAKT")).toString();
    opravaNCPCpovolena = !cislofakt.isEmpty() && cislofakt != QLatin1String("N");
    QFont f = ButtonFaV->font();
    f.setStrikeOut(!opravaNCPCpovolena);
    ButtonFaV->setFont(f);
    OpravaNCPC->setEnabled(opravaNCPCpovolena && OpravaNCPC->property("wired").toBool());

    const QString cisloc = current(QStringLiteral("CISLOC")).toString();
    nakladky_->setQuery(db_.select(QStringLiteral("SELECT PORADI, N_MISTO FROM obj_nakla WHERE cisloc=? ORDER BY poradi"),
                                 {cisloc}));
    vykladky_->setQuery(db_.select(
        QStringLiteral("SELECT PORADI, V_MISTO, PCR FROM obj_vykla WHERE cisloc=? ORDER BY poradi"), {cisloc}));
    nakladky_->setHeaderData(0, Qt::Horizontal, QString());
    vykladky_->setHeaderData(0, Qt::Horizontal, QString());
    vykladky_->setHeaderData(2, Qt::Horizontal, QStringLiteral("PC "));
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
    const QString cisloc = current(QStringLiteral("CISLOC")).toString();
    const QDateTime updated = list_.updateTime();
    if (updated.isValid() && Ucas.isValid() && updated <= Ucas)
        return;  // nothing changed since the list was built
    Ucas = updated;
    UdelejSQL();
    moveToCisloc(cisloc);
}

void TForm1::Button1Click() {
    QString title = textFiltr;
    if (CheckBox1->isChecked())
        title += QStringLiteral(", datum: ") + DateEdit1->date().toString(QStringLiteral("dd.MM.yyyy"));
    QCoreApplication::processEvents();
    ctx_.processes.run(ctx_.programFolder + QStringLiteral("fosk"), {QStringLiteral("/SEST1"), filtrTXT, title},
                       false, true);
    QCoreApplication::processEvents();
}

void TForm1::Timer1Timer() {
    Timer1->stop();
    guarded(ctx_.dialogs, [this] { db_.exec(QStringLiteral("select * from obj where id=1111")); });
    Timer1->start();
}

void TForm1::OdblokovaniClick() { db_.exec(QStringLiteral("UPDATE obj SET pcpracuje=''")); }

QString TForm1::layoutFile() const { return ctx_.programFolder + QStringLiteral("dorva.slo"); }

void TForm1::UlozitSloupceClick() { saveLayout(); }

void TForm1::SmazatSloupceClick() {
    smazSlo = true;
    close();
}

QList<ColumnLayout::Column> TForm1::designedColumns() {
    QList<ColumnLayout::Column> out;
    for (const auto& c : OrderListModel::gridColumns())
        out.append({c.field, c.title, int(c.titleAlignment), int(c.alignment), c.width, true});
    return out;
}

void TForm1::saveLayout() {
    ColumnLayout::save(layoutFile(), ColumnLayout::fromHeader(*DBGrid1->horizontalHeader(), designedColumns()));
}

void TForm1::loadLayout() {
    ColumnLayout::apply(*DBGrid1->horizontalHeader(), designedColumns(), ColumnLayout::load(layoutFile()));
}
