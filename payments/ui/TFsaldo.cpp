#include "payments/ui/TFsaldo.h"

#include "core/Session.h"
#include "core/ui/GridExportMenu.h"
#include "payments/ui/SaldoModels.h"
#include "payments/ui/TFuhrada.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {
QTableView* detailGrid(QWidget* parent, const char* name, const QString& accessible,
                       QAbstractItemModel* model) {
    auto* g = new QTableView(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setAccessibleName(accessible);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    g->setModel(model);
    return g;
}

QGroupBox* panel(QWidget* parent, const char* name, const QString& caption) {
    auto* p = new QGroupBox(caption, parent);
    p->setObjectName(QString::fromLatin1(name));
    return p;
}
} // namespace

TFsaldo::TFsaldo(Session& session, Picker& picker, std::optional<BalancePreset> preset, QWidget* parent)
    : SaldoWindow(session, picker, SaldoStore::Kind::Issued, std::move(preset), QStringLiteral("TFsaldo"),
                  QStringLiteral("saldo.slo"), parent) {
    payments_ = new SaldoQueryModel(session.db, Balances::paymentColumns(), this);
    lines_ = new SaldoQueryModel(session.db, Balances::lineColumns(), this);

    auto* bottom = new QWidget(this);
    auto* row = new QHBoxLayout(bottom);
    row->setContentsMargins(0, 0, 0, 0);
    auto* left = panel(bottom, "Panel2", QStringLiteral("úhrady"));
    auto* leftLayout = new QVBoxLayout(left);
    Button4 = new QPushButton(QStringLiteral("zápis úhrady"), left);
    Button4->setObjectName(QStringLiteral("Button4"));
    Button4->setAutoDefault(false);
    DBGrid2 = detailGrid(left, "DBGrid2", QStringLiteral("úhrady"), payments_);
    leftLayout->addWidget(Button4, 0, Qt::AlignLeft);
    leftLayout->addWidget(DBGrid2);
    auto* right = panel(bottom, "Panel3", QStringLiteral("řádky faktury"));
    auto* rightLayout = new QVBoxLayout(right);
    DBGrid3 = detailGrid(right, "DBGrid3", QStringLiteral("řádky faktury"), lines_);
    rightLayout->addWidget(DBGrid3);
    for (QTableView* g : {DBGrid2, DBGrid3})
        GridExportMenu::install(*g, session);
    row->addWidget(left, 1);
    row->addWidget(right, 1);
    setBottom(bottom);

    balances().setPaymentEntry([this](const QString& cfakt) {
        TFuhrada uhrada(session_, this);
        uhrada.setVs(cfakt);
        uhrada.exec();
    });
    connect(Button4, &QPushButton::clicked, this, [this] { act([this] { balances().enterPayment(); }); });
}

void TFsaldo::loadDetails(const QString& cfakt) {
    lines_->load(balances().store().linesStatement(cfakt));
    payments_->load(balances().store().paymentsStatement(cfakt));
    fitOnce(*DBGrid3, linesFitted_);
    fitOnce(*DBGrid2, paymentsFitted_);
}

void TFsaldo::clearDetails() {
    payments_->clearRows();
    lines_->clearRows();
}

TFsaldoP::TFsaldoP(Session& session, Picker& picker, std::optional<BalancePreset> preset, QWidget* parent)
    : SaldoWindow(session, picker, SaldoStore::Kind::Received, std::move(preset), QStringLiteral("TFsaldoP"),
                  QStringLiteral("saldop.slo"), parent) {
    lines_ = new SaldoQueryModel(session.db, Balances::lineColumns(), this);
    auto* bottom = panel(this, "Panel3", QStringLiteral("řádky faktury"));
    auto* layout = new QVBoxLayout(bottom);
    DBGrid3 = detailGrid(bottom, "DBGrid3", QStringLiteral("řádky faktury"), lines_);
    layout->addWidget(DBGrid3);
    GridExportMenu::install(*DBGrid3, session);
    setBottom(bottom);
}

void TFsaldoP::loadDetails(const QString& cisloc) {
    lines_->load(balances().store().linesStatement(cisloc));
    fitOnce(*DBGrid3, linesFitted_);
}

void TFsaldoP::clearDetails() {
    lines_->clearRows();
}
