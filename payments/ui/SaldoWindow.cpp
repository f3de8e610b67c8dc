#include "payments/ui/SaldoWindow.h"

#include "common/CzechFormat.h"
#include "common/IniFile.h"
#include "common/ui/AccessibleNames.h"
#include "common/ui/FormStorage.h"
#include "common/ui/GridColumns.h"
#include "common/ui/Guard.h"
#include "common/ui/KeptPlacement.h"
#include "core/Session.h"
#include "core/ui/ColumnLayoutHeader.h"
#include "core/ui/GridExportMenu.h"
#include "payments/ui/SaldoModels.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QSqlField>
#include <QSqlRecord>
#include <QTableView>
#include <QVBoxLayout>

namespace {
int decimalsOf(const SaldoStore& store, const QString& field) {
    if (SaldoStore::isRate(field))
        return SaldoQueryModel::Format::kRate;
    return store.isAmount(field) ? 2 : SaldoQueryModel::Format::kAsGiven;
}

QList<SaldoQueryModel::Format> gridFormats(const SaldoStore& store) {
    QList<SaldoQueryModel::Format> out;
    for (const QString& f : store.gridFields())
        out.append({f, store.title(f), decimalsOf(store, f)});
    return out;
}
} // namespace

SaldoWindow::SaldoWindow(Session& session, Picker& picker, SaldoStore::Kind kind, const QString& section,
                         const QString& layoutName, QWidget* parent)
    : QDialog(parent), session_(session), store_(session.db, kind), section_(section),
      layoutName_(layoutName) {
    setObjectName(section.mid(1)); // "TFsaldo": "Fsaldo", as the stored place is keyed
    setModal(true);
    setSizeGripEnabled(true);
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
    DBGrid1->setAccessibleName(windowTitle().isEmpty() ? QStringLiteral("faktury") : windowTitle());
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->hide();
    model_ = new SaldoQueryModel(session.db, gridFormats(store_), this);
    model_->markedColumn = int(store_.gridFields().indexOf(QStringLiteral("CFAKT")));
    model_->marked = [this](int row) {
        return SaldoStore::isOpen(model_->raw(row, QStringLiteral("UHRADA")),
                                  model_->raw(row, store_.amountColumn()));
    };
    DBGrid1->setModel(model_);
    layout->addWidget(DBGrid1, 3);

    GridFilterSetup setup;
    setup.grid = DBGrid1;
    setup.topBar = Panel1;
    setup.label = Label1;
    setup.historyBase = session.programFolder; // ".Fi_" / ".Te_", shared by both balances
    setup.columns = [this] { return store_.columns(); };
    setup.pickMode = kind == SaldoStore::Kind::Issued ? 12 : 13;
    PopupMenu1 = new GridFilterMenu(setup, *this, picker, session.dialogs, this);
    GridExportMenu::install(*DBGrid1, session, PopupMenu1->menu());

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

    const auto run = [this](auto f) { return [this, f] { guarded(session_.dialogs, [f] { f(); }); }; };
    connect(CheckBox2, &QCheckBox::clicked, this, run([this] { UdelejSQL(); }));
    connect(CheckBox3, &QCheckBox::clicked, this, run([this] { UdelejSQL(); }));
    connect(ComboBox1, &QComboBox::activated, this, run([this] { UdelejSQL(); }));
    connect(DateEdit1, &QDateEdit::dateChanged, this, run([this] { dateChanged(CheckBox2); }));
    connect(DateEdit2, &QDateEdit::dateChanged, this, run([this] { dateChanged(CheckBox3); }));
    connect(CheckBox1, &QCheckBox::clicked, this, run([this] { CheckBox1Click(); }));
    connect(Button1, &QPushButton::clicked, this, run([this] { print(false); }));
    connect(Button2, &QPushButton::clicked, this, run([this] { print(true); }));
    connect(Button3, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            run([this] { currentChanged(); }));
}

SaldoWindow::~SaldoWindow() = default;

void SaldoWindow::setBottom(QWidget* bottom) {
    static_cast<QVBoxLayout*>(layout())->addWidget(bottom, 1);
}

QString SaldoWindow::layoutFile() const {
    return session_.programFolder + layoutName_;
}

QList<ColumnLayout::Column> SaldoWindow::designedColumns() const {
    QList<ColumnLayout::Column> out;
    for (const QString& f : store_.gridFields())
        out.append({f, store_.title(f), 0, 0, 0, true});
    return out;
}

void SaldoWindow::showEvent(QShowEvent* e) {
    guarded(session_.dialogs, [this] { FormShow(); });
    QDialog::showEvent(e);
}

void SaldoWindow::FormShow() {
    quiet_ = true;
    storage_->restore(IniFile(session_.programFolder + QStringLiteral("dorva.ini")));
    if (presetOn_) {
        CheckBox2->setChecked(false);
        CheckBox3->setChecked(false);
        ComboBox1->setCurrentIndex(SaldoStore::Unpaid);
    }
    UdelejSQL();
    if (QFile::exists(layoutFile()))
        ColumnLayout::apply(*DBGrid1->horizontalHeader(), designedColumns(),
                            ColumnLayout::load(layoutFile()));
    else
        fitColumns(*DBGrid1);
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
        // A preset opening keeps the dates the user stored.
        const Result<void> stored = presetOn_ ? Result<void>::ok() : storage_->store(ini);
        storage_->storePlacement(ini);
        ini.save();
        if (!stored)
            session_.dialogs.showError(stored.error(), QStringLiteral("Chyba"));
        ColumnLayout::save(layoutFile(),
                           ColumnLayout::fromHeader(*DBGrid1->horizontalHeader(), designedColumns()));
    });
    QDialog::done(r);
}

void SaldoWindow::dateChanged(QCheckBox* box) {
    if (box->isChecked() && !quiet_)
        UdelejSQL();
}

void SaldoWindow::UdelejSQL() {
    SaldoStore::Selection s;
    s.choice = SaldoStore::Choice(std::max(0, ComboBox1->currentIndex()));
    s.fromOn = CheckBox2->isChecked();
    s.from = DateEdit1->date();
    s.toOn = CheckBox3->isChecked();
    s.to = DateEdit2->date();
    s.gridFilter = preset_;
    s.gridFilter.append(gridFilter_);
    filtrTXT_ = store_.condition(s);
    spoctiZ();
    quiet_ = false;
    clearDetails();
    model_->load(store_.listStatement(filtrTXT_, sortField_, sortDescending_));
    if (model_->rowCount() > 0)
        DBGrid1->setCurrentIndex(model_->index(0, std::max(0, DBGrid1->currentIndex().column())));
}

void SaldoWindow::preset(const RowCondition& condition, const QString& title) {
    preset_ = condition;
    presetOn_ = true;
    setWindowTitle(windowTitle() + QStringLiteral(" – ") + title);
}

void SaldoWindow::reloadList() {
    model_->load(store_.listStatement(filtrTXT_, sortField_, sortDescending_));
}

void SaldoWindow::spoctiZ() {
    Button1->setText(SaldoStore::totalsCaption(store_.totals(filtrTXT_)));
}

void SaldoWindow::CheckBox1Click() {
    const bool on = CheckBox1->isChecked();
    DBGrid1->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    QFont f = Button1->font();
    f.setStrikeOut(on);
    Button1->setFont(f);
    spoctiZ();
}

void SaldoWindow::print(bool shortForm) {
    QStringList marked;
    if (CheckBox1->isChecked()) {
        quiet_ = true;
        const QString key =
            store_.kind() == SaldoStore::Kind::Issued ? QStringLiteral("CFAKT") : QStringLiteral("id");
        for (const QModelIndex& i : DBGrid1->selectionModel()->selectedRows())
            marked << model_->raw(i.row(), key).toString();
    }
    const RowCondition c = store_.printCondition(filtrTXT_, marked);
    QApplication::processEvents();
    session_.processes.run(session_.programFolder + QStringLiteral("fosk"),
                           {store_.printJob(shortForm), c.text()}, false, true);
    quiet_ = false;
}

QVariant SaldoWindow::currentField(const QString& field) const {
    const QModelIndex i = DBGrid1->currentIndex();
    return i.isValid() ? model_->raw(i.row(), field) : QVariant();
}

bool SaldoWindow::moveToKey(const QString& field, const QString& value) {
    for (int row = 0;; ++row) {
        if (row >= model_->rowCount()) {
            if (!model_->canFetchMore())
                return false;
            model_->fetchMore();
            if (row >= model_->rowCount())
                return false;
        }
        if (model_->raw(row, field).toString() == value) {
            DBGrid1->setCurrentIndex(model_->index(row, std::max(0, DBGrid1->currentIndex().column())));
            return true;
        }
    }
}

void SaldoWindow::currentChanged() {
    clearDetails();
    if (!quiet_)
        loadDetails();
}

FilterColumn SaldoWindow::filterColumn(int column) const {
    const QString field = store_.gridFields().value(column);
    if (field.isEmpty())
        return {};
    const QSqlRecord r = model_->record();
    const int i = r.indexOf(field);
    return {field, store_.title(field), FilterColumn::kindOf(i >= 0 ? r.field(i).metaType() : QMetaType())};
}

QVariant SaldoWindow::currentValue(const QString& field) const {
    return currentField(field);
}

void SaldoWindow::filterChanged(const RowCondition& fragment) {
    gridFilter_ = fragment;
    UdelejSQL();
}

void SaldoWindow::sortBy(const QString& field, bool descending) {
    sortField_ = field;
    sortDescending_ = descending;
    UdelejSQL();
}

void SaldoWindow::setQuiet(bool quiet) {
    quiet_ = quiet;
    if (!quiet)
        currentChanged();
}

void SaldoWindow::moveToId(const QString& id) {
    moveToKey(QStringLiteral("id"), id);
}
