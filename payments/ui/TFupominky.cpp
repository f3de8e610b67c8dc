#include "payments/ui/TFupominky.h"

#include "common/Dialogs.h"
#include "common/Refusal.h"
#include "common/WriteKey.h"
#include "common/ui/Guard.h"
#include "core/Session.h"
#include "core/ui/GridExportMenu.h"
#include "payments/ReminderListModel.h"
#include "payments/ui/TFreposazby.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

struct GridField {
    int column;
    const char* field;
    FilterColumn::Kind kind;
};

// The grid's columns as the filter and the column search see them: the fields of the list's query.
constexpr GridField kFields[] = {
    {ReminderListModel::Cfakt, "CFAKT", FilterColumn::Kind::Text},
    {ReminderListModel::Payer, "ODB1", FilterColumn::Kind::Text},
    {ReminderListModel::Ico, "ICO", FilterColumn::Kind::Text},
    {ReminderListModel::Currency, "MENA", FilterColumn::Kind::Text},
    {ReminderListModel::Issued, "VYSTAVENI", FilterColumn::Kind::Date},
    {ReminderListModel::Due, "SPLATNOST", FilterColumn::Kind::Date},
    {ReminderListModel::Total, "ZAOK", FilterColumn::Kind::Decimal},
    {ReminderListModel::Paid, "UHRADA", FilterColumn::Kind::Decimal},
    {ReminderListModel::Left, "ZBYVA", FilterColumn::Kind::Decimal},
};

QPushButton* button(const char* name, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

TFupominky::TFupominky(Session& session, Picker& picker, Reminders::Sender sender, QWidget* parent)
    : QDialog(parent), session_(session), reminders_(session, std::move(sender)) {
    setObjectName(QStringLiteral("Fupominky"));
    setWindowTitle(QStringLiteral("Upomínky"));
    setModal(true);
    resize(1000, 560);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* levelLabel = new QLabel(QStringLiteral("úroveň"), this);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({Reminders::levelName(1), Reminders::levelName(2), Reminders::levelName(3)});
    ComboBox1->setAccessibleName(QStringLiteral("úroveň"));
    levelLabel->setBuddy(ComboBox1);
    auto* findLabel = new QLabel(QStringLiteral("hledat"), this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setAccessibleName(QStringLiteral("hledat"));
    findLabel->setBuddy(Edit1);
    Button1 = button("Button1", QStringLiteral("PDF"), this);
    Button2 = button("Button2", QStringLiteral("odeslat e-mailem"), this);
    Button3 = button("Button3", QStringLiteral("odeslat všem"), this);
    Button4 = button("Button4", QStringLiteral("repo sazby ČNB"), this);
    Button5 = button("Button5", QStringLiteral("zpět"), this);
    top->addWidget(levelLabel);
    top->addWidget(ComboBox1);
    top->addSpacing(12);
    top->addWidget(findLabel);
    top->addWidget(Edit1, 1);
    for (QPushButton* b : {Button1, Button2, Button3, Button4, Button5})
        top->addWidget(b);
    layout->addLayout(top);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->hide();
    layout->addWidget(Label2);

    model_ = new ReminderListModel(this);
    proxy_ = new QSortFilterProxyModel(this);
    proxy_->setSourceModel(model_);
    proxy_->setSortRole(Qt::UserRole);
    proxy_->setFilterKeyColumn(-1);
    proxy_->setFilterCaseSensitivity(Qt::CaseInsensitive);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setAccessibleName(QStringLiteral("faktury po splatnosti"));
    DBGrid1->setModel(proxy_);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A click on a column title searches in the column, as in every list; the menu sorts.
    DBGrid1->horizontalHeader()->setSortIndicatorShown(true);
    DBGrid1->sortByColumn(-1, Qt::AscendingOrder);
    DBGrid1->verticalHeader()->hide();
    layout->addWidget(DBGrid1, 1);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(Label1);

    GridFilterSetup setup;
    setup.grid = DBGrid1;
    setup.label = Label2;
    setup.historyBase = session_.programFolder + QStringLiteral("upominky");
    setup.columns = [] { return ReminderStore::overdueColumns(); };
    setup.pickMode = 12;
    PopupMenu1 = new GridFilterMenu(setup, *this, picker, session_.dialogs, this);
    GridExportMenu::install(*DBGrid1, session_, PopupMenu1->menu());

    const auto guard = [this](void (TFupominky::*action)()) {
        return [this, action] { guarded(session_.dialogs, [this, action] { (this->*action)(); }); };
    };
    connect(Button1, &QPushButton::clicked, this, guard(&TFupominky::Button1Click));
    connect(Button2, &QPushButton::clicked, this, guard(&TFupominky::Button2Click));
    connect(Button3, &QPushButton::clicked, this, guard(&TFupominky::Button3Click));
    connect(Button4, &QPushButton::clicked, this, guard(&TFupominky::Button4Click));
    connect(Button5, &QPushButton::clicked, this, &QDialog::reject);
    connect(Edit1, &QLineEdit::textChanged, this, [this](const QString& text) {
        proxy_->setFilterFixedString(text.trimmed());
        showCount();
    });
}

void TFupominky::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    guarded(session_.dialogs, [this] { UdelejSQL(); });
}

int TFupominky::level() const {
    return ComboBox1->currentIndex() + 1;
}

void TFupominky::UdelejSQL() {
    const QString cfakt = DBGrid1->currentIndex().isValid()
                              ? model_->invoice(proxy_->mapToSource(DBGrid1->currentIndex()).row()).cfakt
                              : QString();
    reminders_.reload(gridFilter_);
    model_->setInvoices(reminders_.invoices());
    DBGrid1->resizeColumnsToContents();
    for (int r = 0; r < proxy_->rowCount(); ++r)
        if (model_->invoice(proxy_->mapToSource(proxy_->index(r, 0)).row()).cfakt == cfakt ||
            cfakt.isEmpty()) {
            DBGrid1->setCurrentIndex(proxy_->index(r, 0));
            break;
        }
}

void TFupominky::showCount(const QString& before) {
    const QString count =
        QStringLiteral("po splatnosti: %1 z %2").arg(proxy_->rowCount()).arg(model_->rowCount());
    Label1->setText(before.isEmpty() ? count : before + QStringLiteral(" · ") + count);
}

PayerKey TFupominky::currentPayer() const {
    const QModelIndex i = DBGrid1->currentIndex();
    if (!i.isValid())
        throw Refusal(QStringLiteral("Vyberte v seznamu fakturu plátce, kterému má upomínka jít."));
    return model_->invoice(proxy_->mapToSource(i).row()).payer;
}

void TFupominky::sendCurrent(Reminders::Way way) {
    const PayerKey payer = currentPayer();
    WriteKey key;
    const Reminders::Outcome o = reminders_.send(payer, level(), way, key);
    QString done;
    switch (o.kind) {
    case Reminders::Outcome::Kind::Sent:
        done = way == Reminders::Way::Email
                   ? QStringLiteral("%1 odeslána: %2").arg(Reminders::levelName(level()), payer.name)
                   : QStringLiteral("%1 vytištěna: %2").arg(Reminders::levelName(level()), payer.name);
        break;
    case Reminders::Outcome::Kind::NoAddress:
        throw Refusal(QStringLiteral("Plátce %1 nemá e-mailovou adresu; upomínku vytiskněte tlačítkem „PDF“.")
                          .arg(payer.name));
    case Reminders::Outcome::Kind::NothingLeft:
        throw Refusal(QStringLiteral("Plátce %1 nemá fakturu, které by tato upomínka ještě nebyla poslána "
                                     "(dnes nebo s vyšší úrovní), nebo faktury mezitím uhradil.")
                          .arg(payer.name));
    case Reminders::Outcome::Kind::Failed:
        UdelejSQL();
        throw Refusal(QStringLiteral("Upomínka neodeslána: ") + o.message);
    }
    UdelejSQL();
    showCount(done);
}

void TFupominky::Button1Click() {
    sendCurrent(Reminders::Way::Pdf);
}

void TFupominky::Button2Click() {
    sendCurrent(Reminders::Way::Email);
}

void TFupominky::Button3Click() {
    const int payers = int(reminders_.payers().size());
    if (payers == 0)
        throw Refusal(QStringLiteral("Žádná faktura není po splatnosti."));
    if (session_.dialogs.askYesNo(QStringLiteral("%1: odeslat e-mailem všem plátcům ze seznamu (%2)?")
                                      .arg(Reminders::levelName(level()))
                                      .arg(payers),
                                  QStringLiteral("Upomínky")) != mrYes)
        return;
    QProgressDialog progress(QStringLiteral("Odesílám upomínky…"), QString(), 0, payers, this);
    progress.setWindowTitle(QStringLiteral("Upomínky"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setValue(0);
    const Reminders::Summary sum = reminders_.sendAll(level(), [&](int done, int total) {
        progress.setMaximum(total);
        progress.setValue(done);
    });
    progress.close();
    UdelejSQL();
    showCount(sum.text());
    QString text = sum.text();
    if (!sum.errors.isEmpty())
        text += QStringLiteral("\r\r") + sum.errors.join(u'\r');
    session_.dialogs.showInfo(text, QStringLiteral("Upomínky"));
}

void TFupominky::Button4Click() {
    TFreposazby w(session_, reminders_.store(), this);
    w.exec();
}

int TFupominky::columnOf(const QString& field) const {
    for (const GridField& f : kFields)
        if (field == QLatin1String(f.field))
            return f.column;
    return -1;
}

FilterColumn TFupominky::filterColumn(int column) const {
    for (const GridField& f : kFields)
        if (f.column == column)
            return {QLatin1String(f.field), model_->headerData(column, Qt::Horizontal).toString(), f.kind};
    return {};
}

QVariant TFupominky::currentValue(const QString& field) const {
    const QModelIndex current = DBGrid1->currentIndex();
    if (!current.isValid())
        return {};
    const OverdueInvoice& i = model_->invoice(proxy_->mapToSource(current).row());
    switch (columnOf(field)) {
    case ReminderListModel::Cfakt:
        return i.cfakt;
    case ReminderListModel::Payer:
        return i.payer.name;
    case ReminderListModel::Ico:
        return i.payer.ico;
    case ReminderListModel::Currency:
        return i.payer.currency;
    case ReminderListModel::Issued:
        return i.issued;
    case ReminderListModel::Due:
        return i.due;
    case ReminderListModel::Total:
        return i.total.toString(2);
    case ReminderListModel::Paid:
        return i.paid.toString(2);
    case ReminderListModel::Left:
        return i.left.toString(2);
    }
    return {};
}

void TFupominky::filterChanged(const RowCondition& fragment) {
    gridFilter_ = fragment;
    UdelejSQL();
    showCount();
}

void TFupominky::sortBy(const QString& field, bool descending) {
    const int column = columnOf(field);
    if (column >= 0)
        DBGrid1->sortByColumn(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

RowCondition TFupominky::searchCondition() const {
    // The issued invoices the list can show: overdue, not paid in full, within the grid filter
    // (its amount left is no column of fakt and is left out here).
    RowCondition c;
    c.addDate(QStringLiteral("SPLATNOST"), RowCondition::Op::Lt, reminders_.today());
    c.addColumn(QStringLiteral("UHRADA"), RowCondition::Op::Lt, QStringLiteral("ZAOK"), true);
    for (RowCondition::Term t : gridFilter_.terms())
        if (t.column != QLatin1String("ZBYVA")) {
            t.joiner = QStringLiteral("AND");
            c.addTerm(t);
        }
    return c;
}

void TFupominky::moveToId(const QString& id) {
    for (int r = 0; r < proxy_->rowCount(); ++r)
        if (QString::number(model_->invoice(proxy_->mapToSource(proxy_->index(r, 0)).row()).id) == id) {
            DBGrid1->setCurrentIndex(proxy_->index(r, std::max(0, DBGrid1->currentIndex().column())));
            return;
        }
}
