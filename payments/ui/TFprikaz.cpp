#include "payments/ui/TFprikaz.h"

#include "common/CzechFormat.h"
#include "common/DorvaIni.h"
#include "common/IniFile.h"
#include "common/Refusal.h"
#include "common/WorkingCopy.h"
#include "common/ui/AccessibleNames.h"
#include "common/ui/Guard.h"
#include "common/ui/KeptPlacement.h"
#include "core/Session.h"
#include "core/ui/ColumnLayoutHeader.h"
#include "core/ui/GridExportMenu.h"
#include "partners/VatRegisterCheck.h"
#include "payments/BatchVatCheck.h"
#include "payments/PaymentOrder.h"
#include "payments/PaymentOrderModel.h"
#include "payments/ui/TFaboKPC.h"
#include "printer/report/Report.h"
#include "printer/ui/ReportPresenters.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QVBoxLayout>

namespace {
const QString kCaption = QStringLiteral("Vytvoření příkazu k úhradě");

QList<ColumnLayout::Column> designedColumns() {
    QList<ColumnLayout::Column> out;
    for (const QString& f : PaymentOrderModel::fields())
        out.append({f, PaymentOrderModel::title(f), 0, 0, 0, true});
    out.append({QStringLiteral("id"), QStringLiteral("id"), 0, 0, 0, false});
    return out;
}
} // namespace

TFprikaz::TFprikaz(Session& session, Picker& picker, TFaboKPC& bankFiles, bool designMode, QWidget* parent)
    : QDialog(parent), session_(session), bankFiles_(bankFiles), designMode_(designMode),
      store_(session.db, session.cisloPC) {
    setObjectName(QStringLiteral("Fprikaz"));
    setWindowTitle(kCaption);
    setModal(true);
    setSizeGripEnabled(true);
    new KeptPlacement(this, QStringLiteral("TFprikaz"), session.programFolder + QStringLiteral("dorva.ini"),
                      QSize(1000, 600));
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
    for (QPushButton* b : {Button5, Button6}) {
        QFont f = b->font();
        f.setPointSizeF(f.pointSizeF() * 0.8);
        b->setFont(f);
    }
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
    model_ = new PaymentOrderModel(session.db, store_.table(), this);
    model_->setAmountSetter([this](int id, const QString& field, const QString& text) {
        return guarded(session_.dialogs, [&] {
            const std::optional<Money> m = Money::parse(text);
            if (!m)
                throw Refusal(QStringLiteral("Částka ") + text + QStringLiteral(" není číslo."));
            store_.setAmount(id, field, *m);
        });
    });
    DBGrid1->setModel(model_);
    connect(model_, &QAbstractItemModel::dataChanged, this,
            [this] { guarded(session_.dialogs, [this] { spoctiZ(); }); });
    // A new query resets the header: its arrangement is kept over every reload.
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        if (model_->columnCount() > 0)
            headerState_ = DBGrid1->horizontalHeader()->saveState();
    });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        if (!headerState_.isEmpty())
            DBGrid1->horizontalHeader()->restoreState(headerState_);
        guarded(session_.dialogs, [this] { spoctiZ(); });
    });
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
    QFont small = Label9->font();
    small.setPointSizeF(small.pointSizeF() * 0.8);
    Label9->setFont(small);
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
    PopupMenu1 = new GridFilterMenu(setup, *this, picker, session.dialogs, this);
    GridExportMenu::install(*DBGrid1, session, PopupMenu1->menu());

    const auto on = [this](QPushButton* b, void (TFprikaz::*handler)()) {
        connect(b, &QPushButton::clicked, this,
                [this, handler] { guarded(session_.dialogs, [this, handler] { (this->*handler)(); }); });
    };
    on(Button1, &TFprikaz::Button1Click);
    on(Button2, &TFprikaz::Button2Click);
    on(Button4, &TFprikaz::Button4Click);
    on(Button5, &TFprikaz::Button5Click);
    on(Button6, &TFprikaz::Button6Click);
    connect(Button3, &QPushButton::clicked, this, &QDialog::reject);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this,
            [this] { guarded(session_.dialogs, [this] { ComboBox1Change(); }); });
    connect(DateEdit1, &QDateEdit::dateChanged, this,
            [this] { guarded(session_.dialogs, [this] { DateEdit1Change(); }); });
}

QString TFprikaz::layoutFile() const {
    return session_.programFolder + QStringLiteral("saldoprik.slo");
}

void TFprikaz::showEvent(QShowEvent* e) {
    guarded(session_.dialogs, [this] { FormShow(); });
    QDialog::showEvent(e);
}

void TFprikaz::FormShow() {
    const IniFile ini(session_.programFolder + QStringLiteral("dorva.ini"));
    bankFolder_ = DorvaIni::documentFolder(ini, DorvaIni::Folder::BankOrders);
    Label9->setText(bankFolder_);
    // The bank of dorva.ini (CZK, ABO files) and the firm's EUR account (SEPA files).
    banks_ = {BankSettings::fromIni(ini)};
    if (const std::optional<BankSettings> eur = store_.eurBank(); eur && !banks_.first().isEur())
        banks_.append(*eur);
    bankFiles_.firmName = firmName(ini);
    {
        const QSignalBlocker quietBank(ComboBox1);
        ComboBox1->clear();
        for (const BankSettings& b : banks_)
            ComboBox1->addItem(b.isEur() && b.name != banks_.first().name
                                   ? b.name + QStringLiteral(" (EUR, SEPA)")
                                   : b.name);
        ComboBox1->setCurrentIndex(0);
    }
    bank_ = banks_.first();
    Label3->setText(bank_.currency);
    Label7->setText(bank_.currency);
    Label5->setText(QStringLiteral("0"));
    Label6->setText(QStringLiteral("0"));
    keepEntered_ = false;
    const QSignalBlocker quiet(DateEdit1);
    DateEdit1->setDate(session_.clock.today());
    rebuild();
    if (QFile::exists(layoutFile()))
        ColumnLayout::apply(*DBGrid1->horizontalHeader(), designedColumns(),
                            ColumnLayout::load(layoutFile()));
    DateEdit2->setDate(session_.clock.today());
    lastBatch_ = store_.lastBatch();
    Button4->setText(QStringLiteral("smazat poslední dávku č. ") + QString::number(lastBatch_));
}

void TFprikaz::DateEdit1Change() {
    if (!DateEdit1->date().isValid())
        return;
    rebuild();
}

void TFprikaz::ComboBox1Change() {
    const int i = ComboBox1->currentIndex();
    if (i < 0 || i >= banks_.size())
        return;
    bank_ = banks_[i];
    Label3->setText(bank_.currency);
    Label7->setText(bank_.currency);
    // Amounts entered in one currency mean nothing in the other.
    keepEntered_ = false;
    rebuild();
}

void TFprikaz::rebuild() {
    store_.rebuild(DateEdit1->date(), keepEntered_, bank_.currency);
    model_->reload();
    keepEntered_ = true;
}

void TFprikaz::spoctiZ() {
    const PaymentOrderStore::Totals t = store_.totals();
    Label5->setText(QString::number(t.count));
    Label6->setText(PaymentOrder::sumText(t.sum));
}

void TFprikaz::DBGrid1KeyF5() {
    const QModelIndex current = DBGrid1->currentIndex();
    if (!current.isValid())
        return;
    store_.payRemaining(model_->idAt(current.row()));
    // The rows stay where they are (and the totals follow the amounts' change).
    model_->refreshAmounts();
}

bool TFprikaz::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_F5) {
        guarded(session_.dialogs, [this] { DBGrid1KeyF5(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool TFprikaz::payDateAccepted() {
    const Result<void> ok = PaymentOrder::checkPayDate(DateEdit2->date());
    if (!ok)
        session_.dialogs.askWithButtons(QStringLiteral("Chyba"), ok.error(), MsgType::Error, mbAbort, {});
    return bool(ok);
}

void TFprikaz::Button1Click() {
    if (!payDateAccepted())
        return;
    Report report(session_.clock);
    report.loadFromFile(session_.programFolder + QStringLiteral("fr3/prik1.html"));
    QSqlQuery rows = store_.listing();
    report.setDataset(ReportDataset::fromQuery(QStringLiteral("frxDBDataset1"), rows));
    report.setVariable(QStringLiteral("bbanka"), bank_.listingLine());
    report.setVariable(QStringLiteral("firma_nazev"), bankFiles_.firmName);
    report.setVariable(QStringLiteral("splp"), CzechFormat::date(DateEdit2->date()));
    report.setVariable(QStringLiteral("tisk"), CzechFormat::dateTime(session_.clock.now()));
    if (designMode_) {
        DesignPresenter(session_.dialogs, this).show(report);
        return;
    }
    PreviewPresenter(session_.dialogs, this).show(report);
}

void TFprikaz::Button2Click() {
    if (!payDateAccepted())
        return;
    // The domestic carriers the VAT register warns of: shown red, each asked about; an answer
    // No leaves the carrier out, the answers are stored with the batch.
    BatchVatCheck vat(session_.db, WorkingCopy(session_.cisloPC).sqlTable(QStringLiteral("pri")));
    VatRegisterCheck register_(
        session_.db, session_.clock,
        VatServiceSettings::fromIni(session_.programFolder, QStringLiteral("RegistrDPH")));
    const QList<BatchVatCheck::Warning> warnings = vat.warnings(register_);
    model_->setWarnings(BatchVatCheck::reasonsById(warnings));
    const QList<VatRegisterStore::Consent> consents = vat.ask(session_.dialogs, kCaption, warnings);
    if (!warnings.isEmpty()) {
        model_->refreshAmounts();
        spoctiZ();
    }
    const PaymentOrderStore::Totals t = store_.totals();
    const QString question = PaymentOrder::confirmationText(t.count, t.sum, bank_.currency,
                                                            CzechFormat::date(DateEdit2->date()), bank_.name);
    if (session_.dialogs.askWithButtons(kCaption, question, MsgType::Information, mbOKCancel, {}) != mrOk)
        return;
    const PaymentOrderStore::Batch batch = store_.writeBatch(bank_, DateEdit2->date(), [&](int number) {
        VatRegisterStore(session_.db)
            .recordConsents(number, consents, session_.cisloPC, BatchVatCheck::currentUser());
    });
    if (batch.number == 0) {
        // Other workstations ordered or the bank paid everything meanwhile: nothing stored, the
        // list shows what is left now.
        session_.dialogs.showError(
            (batch.notes +
             QStringList{QStringLiteral("V příkazu nezbyla žádná částka k úhradě, nic nebylo zapsáno.")})
                .join(u'\r'),
            kCaption);
        rebuild();
        return;
    }
    if (!batch.notes.isEmpty())
        session_.dialogs.askWithButtons(kCaption, batch.notes.join(u'\r'), MsgType::Warning, mbOK, {});
    bankFiles_.cipri = batch.number;
    bankFiles_.kodBa = bank_.bankCode;
    bankFiles_.bankFolder = bankFolder_;
    bankFiles_.jmSoub = PaymentOrder::bankFileBaseName(bankFolder_, bank_.bankCode, session_.clock.now());
    bankFiles_.exec();
    // Found written under its key after a broken connection, the batch is told as such.
    session_.dialogs.showInfo(
        store_.key().foundWritten() ? WriteKey::writtenText() : QStringLiteral("zapsano"), kCaption);
    keepEntered_ = false;
    rebuild();
    lastBatch_ = store_.lastBatch();
    Button4->setText(QStringLiteral("smazat poslední dávku č. ") + QString::number(lastBatch_));
}

void TFprikaz::Button4Click() {
    const QString n = QString::number(lastBatch_);
    if (session_.dialogs.askWithButtons(kCaption,
                                        QStringLiteral("Opravdu smazat dávku č. ") + n + QStringLiteral(" ?"),
                                        MsgType::Warning, mbOKCancel, {}) != mrOk)
        return;
    store_.deleteBatch(lastBatch_);
    FormShow();
}

void TFprikaz::Button5Click() {
    if (!ColumnLayout::save(layoutFile(),
                            ColumnLayout::fromHeader(*DBGrid1->horizontalHeader(), designedColumns())))
        throw Refusal(QStringLiteral("Nastavení sloupců nelze uložit do ") + layoutFile());
}

void TFprikaz::Button6Click() {
    QFile::remove(layoutFile());
    reject();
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
    return current.isValid() && column >= 0 ? model_->index(current.row(), column).data(Qt::EditRole)
                                            : QVariant();
}

void TFprikaz::sortBy(const QString& field, bool descending) {
    model_->reload(field, descending);
}

void TFprikaz::moveToId(const QString& id) {
    const int row = model_->rowOfId(id.toInt());
    if (row >= 0)
        DBGrid1->setCurrentIndex(model_->index(row, std::max(0, DBGrid1->currentIndex().column())));
}
