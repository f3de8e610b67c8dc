#include "payments/ui/TFprikaz.h"

#include "common/CzechFormat.h"
#include "common/ui/AccessibleNames.h"
#include "common/ui/Guard.h"
#include "common/ui/KeptPlacement.h"
#include "core/Session.h"
#include "core/ui/ColumnLayoutHeader.h"
#include "core/ui/GridExportMenu.h"
#include "payments/PaymentOrderEditor.h"
#include "printer/ReportModule.h"
#include "printer/report/ReportPresenter.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <memory>

TFprikaz::TFprikaz(Session& session, PaymentOrderEditor& editor, Picker& picker, bool designMode,
                   QWidget* parent)
    : QDialog(parent), session_(session), editor_(editor), designMode_(designMode) {
    setObjectName(QStringLiteral("Fprikaz"));
    setWindowTitle(PaymentOrderEditor::caption());
    setModal(true);
    setSizeGripEnabled(true);
    new KeptPlacement(this, QStringLiteral("TFprikaz"), session.programFolder + QStringLiteral("dorva.ini"),
                      QSize(1000, 600));
    build(picker);

    PaymentOrderModel* model = &editor_.model();
    DBGrid1->setModel(model);
    // An amount typed into the grid is one event of its own; refused, the value stays as it was.
    model->setAmountSetter([this](int id, const QString& field, const QString& text) {
        return act([&] { editor_.setAmount(id, field, text); });
    });
    // The editor reads the amounts again in the middle of an action (the VAT register's answers):
    // the totals follow at once.
    connect(model, &QAbstractItemModel::dataChanged, this, [this] { showTotals(); });
    // A new query resets the header: its arrangement is kept over every reload.
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        if (DBGrid1->model()->columnCount() > 0)
            headerState_ = DBGrid1->horizontalHeader()->saveState();
    });
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        if (!headerState_.isEmpty())
            DBGrid1->horizontalHeader()->restoreState(headerState_);
    });

    connect(Button1, &QPushButton::clicked, this, [this] { opis(); });
    connect(Button2, &QPushButton::clicked, this, [this] { act([this] { editor_.souborProBanku(); }); });
    connect(Button4, &QPushButton::clicked, this, [this] {
        act([this] {
            if (editor_.smazatPosledniDavku())
                applySavedLayout();
        });
    });
    connect(Button5, &QPushButton::clicked, this, [this] {
        act([this] {
            editor_.ulozitNastaveni(ColumnLayout::fromHeader(*DBGrid1->horizontalHeader(),
                                                             PaymentOrderEditor::designedColumns()));
        });
    });
    connect(Button6, &QPushButton::clicked, this, [this] {
        act([this] { editor_.smazatNastaveni(); });
        reject();
    });
    connect(Button3, &QPushButton::clicked, this, [this] { done(Rejected); });
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!syncing_)
            act([this, index] { editor_.chooseBank(index); });
    });
    connect(DateEdit1, &QDateEdit::dateChanged, this, [this] {
        if (!syncing_)
            act([this] { editor_.dueByChanged(); });
    });
}

// The editor's list outlives the window: its edits must not reach a window that is gone.
TFprikaz::~TFprikaz() {
    editor_.model().setAmountSetter({});
}

void TFprikaz::build(Picker& picker) {
    auto* layout = new QVBoxLayout(this);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* top = new QHBoxLayout(Panel1);
    top->setContentsMargins(0, 0, 0, 0);
    const auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    const auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    const auto dateEdit = [this](const char* name) {
        auto* d = new QDateEdit(this);
        d->setObjectName(QString::fromLatin1(name));
        d->setCalendarPopup(true);
        d->setDisplayFormat(CzechFormat::dateEditFormat());
        return d;
    };
    const auto smaller = [](QWidget* w) {
        QFont f = w->font();
        f.setPointSizeF(f.pointSizeF() * 0.8);
        w->setFont(f);
    };
    Label1 = label("Label1", QStringLiteral("splatnost do"));
    DateEdit1 = dateEdit("DateEdit1");
    nameByLabel(Label1, DateEdit1);
    Label2 = label("Label2", QStringLiteral("banka"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    nameByLabel(Label2, ComboBox1);
    Label3 = label("Label3", QStringLiteral("CZK"));
    Button4 = button("Button4", QStringLiteral("smazat poslední dávku č. 0"));
    Button5 = button("Button5", QStringLiteral("uložit nastavení"));
    Button6 = button("Button6", QStringLiteral("smazat nastavení"));
    smaller(Button5);
    smaller(Button6);
    for (QWidget* w : std::initializer_list<QWidget*>{Label1, DateEdit1, Label2, ComboBox1, Label3, Button4})
        top->addWidget(w);
    top->addStretch(1);
    top->addWidget(Button5);
    top->addWidget(Button6);
    layout->addWidget(Panel1);

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setAccessibleName(QStringLiteral("faktury k úhradě"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->installEventFilter(this);
    layout->addWidget(DBGrid1, 1);

    auto* bottom = new QHBoxLayout;
    Label4 = label("Label4", QStringLiteral("celkem"));
    Label5 = label("Label5", QStringLiteral("0"));
    Label6 = label("Label6", QStringLiteral("0"));
    Label7 = label("Label7", QStringLiteral("CZK"));
    Label8 = label("Label8", QStringLiteral("datum splatnosti příkazu"));
    DateEdit2 = dateEdit("DateEdit2");
    nameByLabel(Label8, DateEdit2);
    Label9 = label("Label9", QString());
    smaller(Label9);
    Button1 = button("Button1", QStringLiteral("opis"));
    Button2 = button("Button2", QStringLiteral("soubor pro banku"));
    Button3 = button("Button3", QStringLiteral("zpět"));
    for (QWidget* w :
         std::initializer_list<QWidget*>{Label4, Label5, Label6, Label7, Label8, DateEdit2, Label9})
        bottom->addWidget(w);
    bottom->addStretch(1);
    for (QWidget* w : std::initializer_list<QWidget*>{Button1, Button2, Button3})
        bottom->addWidget(w);
    layout->addLayout(bottom);

    GridFilterSetup setup;
    setup.grid = DBGrid1;
    setup.pickMode = 16;
    setup.filterCommands = false;
    PopupMenu1 = new GridFilterMenu(setup, *this, picker, session_.dialogs, this);
    GridExportMenu::install(*DBGrid1, session_, PopupMenu1->menu());
}

bool TFprikaz::act(const std::function<void()>& action) {
    const bool ran = guarded(session_.dialogs, [&] {
        toEditor();
        action();
    });
    fromEditor();
    return ran;
}

void TFprikaz::toEditor() {
    editor_.dueBy = DateEdit1->date();
    editor_.payDate = DateEdit2->date();
}

void TFprikaz::fromEditor() {
    syncing_ = true;
    Label9->setText(editor_.bankFolder());
    QStringList shown;
    for (int i = 0; i < ComboBox1->count(); ++i)
        shown << ComboBox1->itemText(i);
    if (shown != editor_.bankNames()) {
        ComboBox1->clear();
        ComboBox1->addItems(editor_.bankNames());
    }
    ComboBox1->setCurrentIndex(editor_.bankIndex());
    Label3->setText(editor_.bank().currency);
    Label7->setText(editor_.bank().currency);
    DateEdit1->setDate(editor_.dueBy);
    DateEdit2->setDate(editor_.payDate);
    Button4->setText(editor_.deleteCaption());
    showTotals();
    syncing_ = false;
}

void TFprikaz::showTotals() {
    Label5->setText(QString::number(editor_.count));
    Label6->setText(editor_.sumText());
}

void TFprikaz::reject() {
    if (mayDiscard(session_.dialogs, editor_.hasUnsavedChanges(), windowTitle()))
        QDialog::reject();
}

void TFprikaz::showEvent(QShowEvent* e) {
    act([this] { editor_.begin(); });
    applySavedLayout();
    QDialog::showEvent(e);
}

void TFprikaz::applySavedLayout() {
    ColumnLayout::apply(*DBGrid1->horizontalHeader(), PaymentOrderEditor::designedColumns(),
                        editor_.savedLayout());
}

void TFprikaz::opis() {
    act([this] {
        // The preview or the template editor, from the listings' module.
        const std::unique_ptr<ReportPresenter> presenter =
            ReportModule::make(designMode_, session_.dialogs, this);
        editor_.opis(*presenter);
    });
}

bool TFprikaz::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_F5) {
        if (const QModelIndex current = DBGrid1->currentIndex(); current.isValid())
            act([this, row = current.row()] { editor_.payRemaining(editor_.model().idAt(row)); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

FilterColumn TFprikaz::filterColumn(int column) const {
    const QString field = PaymentOrderModel::fields().value(column);
    if (field.isEmpty() || field == QLatin1String("PC"))
        return {};
    return {field, PaymentOrderModel::title(field), FilterColumn::Kind::Text};
}

QVariant TFprikaz::currentValue(const QString& field) const {
    const QModelIndex current = DBGrid1->currentIndex();
    const int column = int(PaymentOrderModel::fields().indexOf(field));
    return current.isValid() && column >= 0
               ? DBGrid1->model()->index(current.row(), column).data(Qt::EditRole)
               : QVariant();
}

void TFprikaz::sortBy(const QString& field, bool descending) {
    editor_.sortBy(field, descending);
}

void TFprikaz::moveToId(const QString& id) {
    const int row = editor_.model().rowOfId(id.toInt());
    if (row >= 0)
        DBGrid1->setCurrentIndex(editor_.model().index(row, std::max(0, DBGrid1->currentIndex().column())));
}
