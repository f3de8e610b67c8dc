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

QPushButton* button(const char* name, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

TFupominky::TFupominky(Session& session, Reminders::Sender sender, QWidget* parent)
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
    GridExportMenu::install(*DBGrid1, session_);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSortingEnabled(true);
    DBGrid1->sortByColumn(-1, Qt::AscendingOrder);
    DBGrid1->verticalHeader()->hide();
    layout->addWidget(DBGrid1, 1);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(Label1);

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
    reminders_.reload();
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
