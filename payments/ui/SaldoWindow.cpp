#include "payments/ui/SaldoWindow.h"

#include "common/CzechFormat.h"
#include "common/IniFile.h"
#include "common/ui/FormStorage.h"
#include "common/ui/GridColumns.h"
#include "common/ui/Guard.h"
#include "common/ui/KeptPlacement.h"
#include "core/Session.h"
#include "core/ui/ColumnLayoutHeader.h"
#include "core/ui/GridExportMenu.h"
#include "payments/ui/SaldoModels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QSqlField>
#include <QSqlRecord>
#include <QTableView>
#include <QVBoxLayout>

#include <utility>

SaldoWindow::SaldoWindow(Session& session, Picker& picker, SaldoStore::Kind kind,
                         std::optional<BalancePreset> preset, const QString& section,
                         const QString& layoutName, QWidget* parent)
    : QDialog(parent), session_(session), store_(session.db, kind),
      balances_(session, store_, std::move(preset)), section_(section), layoutName_(layoutName) {
    setObjectName(section.mid(1)); // "TFsaldo": "Fsaldo", as the stored place is keyed
    setWindowTitle(balances_.caption());
    setModal(true);
    setSizeGripEnabled(true);
    build(picker);

    storage_ = new FormStorage(section_, this);
    storage_->add(QStringLiteral("DateEdit1"), QStringLiteral("Text"));
    storage_->add(QStringLiteral("DateEdit2"), QStringLiteral("Text"));
    storage_->add(QStringLiteral("CheckBox2"), QStringLiteral("Checked"));
    storage_->add(QStringLiteral("CheckBox3"), QStringLiteral("Checked"));
    DateEdit1->setDate(session.clock.today());
    DateEdit2->setDate(session.clock.today());
    // The size the user left it in, else as much of the screen as the grid can use.
    if (!storage_->restorePlacement(IniFile(session_.programFolder + QStringLiteral("dorva.ini"))))
        resize(fittedToScreen(*this, QSize(1600, 900)));

    const auto on = [this](auto f) { return [this, f] { act(f); }; };
    connect(CheckBox2, &QCheckBox::clicked, this, on([this] { balances_.refresh(); }));
    connect(CheckBox3, &QCheckBox::clicked, this, on([this] { balances_.refresh(); }));
    connect(ComboBox1, &QComboBox::activated, this, on([this] { balances_.refresh(); }));
    connect(DateEdit1, &QDateEdit::dateChanged, this, on([this] { balances_.dateChanged(true); }));
    connect(DateEdit2, &QDateEdit::dateChanged, this, on([this] { balances_.dateChanged(false); }));
    connect(CheckBox1, &QCheckBox::clicked, this, on([this] { balances_.markingChanged(); }));
    connect(Button1, &QPushButton::clicked, this, on([this] { balances_.print(false, selectedKeys()); }));
    connect(Button2, &QPushButton::clicked, this, on([this] { balances_.print(true, selectedKeys()); }));
    connect(Button3, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { guarded(session_.dialogs, [this] { currentChanged(); }); });
}

SaldoWindow::~SaldoWindow() = default;

void SaldoWindow::build(Picker& picker) {
    auto* layout = new QVBoxLayout(this);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* top = new QHBoxLayout(Panel1);
    top->setContentsMargins(4, 0, 4, 0);
    const auto check = [this](const char* name, const QString& text) {
        auto* c = new QCheckBox(text, this);
        c->setObjectName(QString::fromLatin1(name));
        return c;
    };
    const auto dateEdit = [this](const char* name, const QString& accessible) {
        auto* d = new QDateEdit(this);
        d->setObjectName(QString::fromLatin1(name));
        d->setCalendarPopup(true);
        d->setDisplayFormat(CzechFormat::dateEditFormat());
        d->setAccessibleName(accessible);
        return d;
    };
    const auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    CheckBox2 = check("CheckBox2", QStringLiteral("od data"));
    DateEdit1 = dateEdit("DateEdit1", QStringLiteral("od data"));
    CheckBox3 = check("CheckBox3", QStringLiteral("do data"));
    DateEdit2 = dateEdit("DateEdit2", QStringLiteral("do data"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems(
        {QStringLiteral("vše"), QStringLiteral("jen neuhrazené"), QStringLiteral("jen uhrazené")});
    ComboBox1->setAccessibleName(QStringLiteral("výběr faktur"));
    CheckBox1 = check("CheckBox1", QStringLiteral("výběr pro tisk"));
    Button1 = button("Button1", QStringLiteral("tisk - komplet"));
    Button2 = button("Button2", QStringLiteral("tisk - zkrácený"));
    if (!balances_.hasShortPrint())
        Button2->hide();
    Button3 = button("Button3", QStringLiteral("zpět"));
    for (QWidget* w : std::initializer_list<QWidget*>{CheckBox2, DateEdit1, CheckBox3, DateEdit2, ComboBox1,
                                                      CheckBox1, Button1, Button2})
        top->addWidget(w);
    top->addStretch(1);
    top->addWidget(Button3);
    layout->addWidget(Panel1);
    Label1 = new QLabel(QStringLiteral("filtr:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(Label1);

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setAccessibleName(balances_.title());
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->hide();
    model_ = new SaldoQueryModel(session_.db, balances_.gridColumns(), this);
    model_->markedColumn = model_->columnOf(Balances::markedField());
    model_->marked = [this](int row) {
        return Balances::isOpen(model_->raw(row, QStringLiteral("UHRADA")),
                                model_->raw(row, store_.amountColumn()));
    };
    DBGrid1->setModel(model_);
    layout->addWidget(DBGrid1, 3);

    GridFilterSetup setup;
    setup.grid = DBGrid1;
    setup.topBar = Panel1;
    setup.label = Label1;
    setup.historyBase = session_.programFolder; // ".Fi_" / ".Te_", shared by both balances
    setup.columns = [this] { return store_.columns(); };
    setup.pickMode = balances_.pickMode();
    PopupMenu1 = new GridFilterMenu(setup, *this, picker, session_.dialogs, this);
    GridExportMenu::install(*DBGrid1, session_, PopupMenu1->menu());
}

void SaldoWindow::setBottom(QWidget* bottom) {
    static_cast<QVBoxLayout*>(layout())->addWidget(bottom, 1);
}

QString SaldoWindow::layoutFile() const {
    return session_.programFolder + layoutName_;
}

QList<ColumnLayout::Column> SaldoWindow::designedColumns() const {
    QList<ColumnLayout::Column> out;
    for (const BalanceColumn& c : balances_.gridColumns())
        out.append({c.field, c.title, 0, 0, 0, true});
    return out;
}

void SaldoWindow::showEvent(QShowEvent* e) {
    guarded(session_.dialogs, [this] { FormShow(); });
    QDialog::showEvent(e);
}

void SaldoWindow::FormShow() {
    // The restored dates and boxes are no user's changes.
    syncing_ = true;
    storage_->restore(IniFile(session_.programFolder + QStringLiteral("dorva.ini")));
    syncing_ = false;
    act([this] { balances_.open(); });
    if (QFile::exists(layoutFile()))
        ColumnLayout::apply(*DBGrid1->horizontalHeader(), designedColumns(),
                            ColumnLayout::load(layoutFile()));
    else
        fitColumns(*DBGrid1);
}

void SaldoWindow::UdelejSQL() {
    act([this] { balances_.refresh(); });
}

void SaldoWindow::fitColumns(QTableView& grid) {
    // Names and bank codes whole; the address lines give way to the amounts, in a tooltip.
    static const QHash<QString, int> narrower{
        {QStringLiteral("ODB2"), 120}, {QStringLiteral("ODB3"), 120}, {QStringLiteral("ODB4"), 120}};
    GridColumns::fitToContents(grid, narrower);
}

void SaldoWindow::fitOnce(QTableView& grid, bool& fitted) {
    if (!fitted && grid.model()->rowCount() > 0) {
        fitColumns(grid);
        fitted = true;
    }
}

void SaldoWindow::done(int r) {
    guarded(session_.dialogs, [this] {
        IniFile ini(session_.programFolder + QStringLiteral("dorva.ini"));
        const Result<void> stored = balances_.storesSelection() ? storage_->store(ini) : Result<void>::ok();
        storage_->storePlacement(ini);
        ini.save();
        if (!stored)
            session_.dialogs.showError(stored.error(), QStringLiteral("Chyba"));
        ColumnLayout::save(layoutFile(),
                           ColumnLayout::fromHeader(*DBGrid1->horizontalHeader(), designedColumns()));
    });
    QDialog::done(r);
}

void SaldoWindow::act(const std::function<void()>& action) {
    if (syncing_)
        return;
    guarded(session_.dialogs, [&] {
        toBalances();
        action();
    });
    fromBalances();
}

void SaldoWindow::toBalances() {
    balances_.choice = Balances::Choice(std::max(0, ComboBox1->currentIndex()));
    balances_.fromOn = CheckBox2->isChecked();
    balances_.from = DateEdit1->date();
    balances_.toOn = CheckBox3->isChecked();
    balances_.to = DateEdit2->date();
    balances_.marking = CheckBox1->isChecked();
    balances_.current = currentField(balances_.detailKey()).toString();
}

void SaldoWindow::fromBalances() {
    syncing_ = true;
    CheckBox2->setChecked(balances_.fromOn);
    CheckBox3->setChecked(balances_.toOn);
    ComboBox1->setCurrentIndex(balances_.choice);
    Button1->setText(balances_.totals);
    QFont f = Button1->font();
    f.setStrikeOut(balances_.marking);
    Button1->setFont(f);
    DBGrid1->setSelectionMode(balances_.marking ? QAbstractItemView::ExtendedSelection
                                                : QAbstractItemView::SingleSelection);
    syncing_ = false;
    const Balances::ListReload reload = std::exchange(balances_.reload, Balances::ListReload::None);
    const QString moveTo = std::exchange(balances_.moveTo, QString());
    guarded(session_.dialogs, [&] {
        if (reload == Balances::ListReload::None)
            return;
        if (reload == Balances::ListReload::Fresh)
            clearDetails();
        model_->load(balances_.listStatement());
        if (reload == Balances::ListReload::Fresh && model_->rowCount() > 0)
            DBGrid1->setCurrentIndex(model_->index(0, std::max(0, DBGrid1->currentIndex().column())));
        else if (reload == Balances::ListReload::Again)
            moveToKey(balances_.detailKey(), moveTo);
    });
}

QStringList SaldoWindow::selectedKeys() const {
    QStringList keys;
    for (const QModelIndex& i : DBGrid1->selectionModel()->selectedRows())
        keys << model_->raw(i.row(), balances_.markKey()).toString();
    return keys;
}

QVariant SaldoWindow::currentField(const QString& field) const {
    const QModelIndex i = DBGrid1->currentIndex();
    return i.isValid() ? model_->raw(i.row(), field) : QVariant();
}

bool SaldoWindow::moveToKey(const QString& field, const QString& value) {
    const int row = model_->rowOf(field, value);
    if (row >= 0)
        DBGrid1->setCurrentIndex(model_->index(row, std::max(0, DBGrid1->currentIndex().column())));
    return row >= 0;
}

void SaldoWindow::currentChanged() {
    clearDetails();
    const QString key = currentField(balances_.detailKey()).toString();
    if (!balances_.quiet() && !key.isEmpty())
        loadDetails(key);
}

FilterColumn SaldoWindow::filterColumn(int column) const {
    const BalanceColumn c = balances_.gridColumns().value(column);
    if (c.field.isEmpty())
        return {};
    const QSqlRecord r = model_->record();
    const int i = r.indexOf(c.field);
    return {c.field, c.title, FilterColumn::kindOf(i >= 0 ? r.field(i).metaType() : QMetaType())};
}

QVariant SaldoWindow::currentValue(const QString& field) const {
    return currentField(field);
}

void SaldoWindow::filterChanged(const RowCondition& fragment) {
    act([&] { balances_.filterChanged(fragment); });
}

void SaldoWindow::sortBy(const QString& field, bool descending) {
    act([&] { balances_.sortBy(field, descending); });
}

void SaldoWindow::setQuiet(bool quiet) {
    balances_.setQuiet(quiet);
    if (!quiet)
        guarded(session_.dialogs, [this] { currentChanged(); });
}

void SaldoWindow::moveToId(const QString& id) {
    moveToKey(QStringLiteral("id"), id);
}
