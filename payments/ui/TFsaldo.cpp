#include "payments/ui/TFsaldo.h"

#include "common/ui/Guard.h"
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

QList<SaldoQueryModel::Format> lineFormats() {
    return {{QStringLiteral("OBJEDNAVKA"), QStringLiteral("OBJEDNAVKA"), -1},
            {QStringLiteral("TEXT"), QStringLiteral("TEXT"), -1},
            {QStringLiteral("CENA"), QStringLiteral("CENA"), 2},
            {QStringLiteral("CELKEM"), QStringLiteral("CELKEM"), 2}};
}

QGroupBox* panel(QWidget* parent, const char* name, const QString& caption) {
    auto* p = new QGroupBox(caption, parent);
    p->setObjectName(QString::fromLatin1(name));
    return p;
}
} // namespace

TFsaldo::TFsaldo(Session& session, Picker& picker, QWidget* parent)
    : SaldoWindow(session, picker, SaldoStore::Kind::Issued, QStringLiteral("TFsaldo"),
                  QStringLiteral("saldo.slo"), parent) {
    setObjectName(QStringLiteral("Fsaldo"));
    setWindowTitle(QStringLiteral("vydané faktury"));
    DBGrid1->setAccessibleName(QStringLiteral("vydané faktury"));
    payments_ = new SaldoQueryModel(
        session.db,
        {{QStringLiteral("DATUM"), QStringLiteral("datum úhrady"), -1},
         {QStringLiteral("D"), QStringLiteral("částka"), 2},
         {QStringLiteral("CISLOVYPISU"), QStringLiteral("čís.dokl."), -1},
         {QStringLiteral("KURZ"), QStringLiteral("kurz"), SaldoQueryModel::Format::kRate}},
        this);
    lines_ = new SaldoQueryModel(session.db, lineFormats(), this);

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
    connect(Button4, &QPushButton::clicked, this,
            [this] { guarded(session_.dialogs, [this] { Button4Click(); }); });
}

void TFsaldo::loadDetails() {
    const QString cfakt = currentField(QStringLiteral("CFAKT")).toString();
    if (cfakt.isEmpty())
        return;
    lines_->load(store().linesStatement(cfakt));
    payments_->load(store().paymentsStatement(cfakt));
    fitOnce(*DBGrid3, linesFitted_);
    fitOnce(*DBGrid2, paymentsFitted_);
}

void TFsaldo::clearDetails() {
    payments_->clearRows();
    lines_->clearRows();
}

void TFsaldo::Button4Click() {
    const QString cfakt = currentField(QStringLiteral("CFAKT")).toString();
    {
        TFuhrada uhrada(session_, this);
        uhrada.setVs(cfakt);
        uhrada.exec();
    }
    // The paid total and date are the database's: read the invoice again.
    reloadList();
    moveToKey(QStringLiteral("CFAKT"), cfakt);
}

TFsaldoP::TFsaldoP(Session& session, Picker& picker, QWidget* parent)
    : SaldoWindow(session, picker, SaldoStore::Kind::Received, QStringLiteral("TFsaldoP"),
                  QStringLiteral("saldop.slo"), parent) {
    setObjectName(QStringLiteral("FsaldoP"));
    setWindowTitle(QStringLiteral("přijaté faktury"));
    DBGrid1->setAccessibleName(QStringLiteral("přijaté faktury"));
    Button2->hide();
    lines_ = new SaldoQueryModel(session.db, lineFormats(), this);
    auto* bottom = panel(this, "Panel3", QStringLiteral("řádky faktury"));
    auto* layout = new QVBoxLayout(bottom);
    DBGrid3 = detailGrid(bottom, "DBGrid3", QStringLiteral("řádky faktury"), lines_);
    layout->addWidget(DBGrid3);
    GridExportMenu::install(*DBGrid3, session);
    setBottom(bottom);
}

void TFsaldoP::loadDetails() {
    const QString cisloc = currentField(QStringLiteral("CISLOC")).toString();
    if (cisloc.isEmpty())
        return;
    lines_->load(store().linesStatement(cisloc));
    fitOnce(*DBGrid3, linesFitted_);
}

void TFsaldoP::clearDetails() {
    lines_->clearRows();
}
