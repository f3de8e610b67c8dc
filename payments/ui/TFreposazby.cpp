#include "payments/ui/TFreposazby.h"

#include "common/CzechFormat.h"
#include "common/Dialogs.h"
#include "common/Refusal.h"
#include "common/ui/Guard.h"
#include "core/Session.h"
#include "core/ui/GridExportMenu.h"
#include "payments/ReminderStore.h"
#include "payments/RepoRateFetch.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TFreposazby::TFreposazby(Session& session, ReminderStore& store, QWidget* parent)
    : QDialog(parent), session_(session), store_(store) {
    setObjectName(QStringLiteral("Freposazby"));
    setWindowTitle(QStringLiteral("Repo sazby ČNB"));
    setModal(true);
    resize(420, 460);
    auto* layout = new QVBoxLayout(this);
    auto* note =
        new QLabel(QStringLiteral("Dvoutýdenní repo sazba ČNB, platná od data do data dalšího řádku. "
                                  "Úrok z prodlení je sazba platná k prvnímu dni pololetí, v němž "
                                  "prodlení začalo, zvýšená o 8 procentních bodů."),
                   this);
    note->setWordWrap(true);
    layout->addWidget(note);
    StringGrid1 = new QTableWidget(0, 2, this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setAccessibleName(QStringLiteral("repo sazby"));
    StringGrid1->setHorizontalHeaderLabels({QStringLiteral("platí od"), QStringLiteral("sazba %")});
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridExportMenu::install(*StringGrid1, session_);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->verticalHeader()->hide();
    StringGrid1->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(StringGrid1, 1);
    auto* edits = new QHBoxLayout;
    auto* fromLabel = new QLabel(QStringLiteral("platí od"), this);
    DateEdit1 = new QDateEdit(session_.clock.today(), this);
    DateEdit1->setObjectName(QStringLiteral("DateEdit1"));
    DateEdit1->setDisplayFormat(CzechFormat::dateEditFormat());
    DateEdit1->setCalendarPopup(true);
    DateEdit1->setAccessibleName(QStringLiteral("platí od"));
    fromLabel->setBuddy(DateEdit1);
    auto* rateLabel = new QLabel(QStringLiteral("sazba %"), this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setAccessibleName(QStringLiteral("sazba %"));
    rateLabel->setBuddy(Edit1);
    edits->addWidget(fromLabel);
    edits->addWidget(DateEdit1);
    edits->addWidget(rateLabel);
    edits->addWidget(Edit1);
    layout->addLayout(edits);
    auto* buttons = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("uložit"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("smazat"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button3 = new QPushButton(QStringLiteral("zpět"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button4 = new QPushButton(QStringLiteral("načíst z ČNB"), this);
    Button4->setObjectName(QStringLiteral("Button4"));
    for (QPushButton* b : {Button1, Button2, Button4, Button3}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this,
            [this] { guarded(session_.dialogs, [this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this,
            [this] { guarded(session_.dialogs, [this] { Button2Click(); }); });
    connect(Button3, &QPushButton::clicked, this, [this] { done(Rejected); });
    connect(Button4, &QPushButton::clicked, this,
            [this] { guarded(session_.dialogs, [this] { Button4Click(); }); });
    guarded(session_.dialogs, [this] { nacti(); });
}

void TFreposazby::nacti() {
    const std::vector<RepoRate> rates = store_.repoRates();
    StringGrid1->setRowCount(int(rates.size()));
    for (int r = 0; r < int(rates.size()); ++r) {
        auto* from = new QTableWidgetItem(CzechFormat::date(rates[size_t(r)].validFrom));
        from->setData(Qt::UserRole, rates[size_t(r)].validFrom);
        StringGrid1->setItem(r, 0, from);
        StringGrid1->setItem(r, 1, new QTableWidgetItem(CzechFormat::rate(rates[size_t(r)].rate)));
    }
}

void TFreposazby::reject() {
    // "uložit" empties the rate: a rate standing in the field is one not saved.
    if (mayDiscard(session_.dialogs, !Edit1->text().trimmed().isEmpty(), windowTitle()))
        QDialog::reject();
}

void TFreposazby::Button1Click() {
    const std::optional<Money> rate = Money::parse(Edit1->text());
    if (!rate)
        throw Refusal(
            QStringLiteral("Sazba „%1“ není číslo; zadejte ji v procentech, např. 3,50.").arg(Edit1->text()));
    store_.saveRepoRate(DateEdit1->date(), *rate);
    nacti();
    Edit1->clear();
}

void TFreposazby::Button2Click() {
    const int row = StringGrid1->currentRow();
    if (row < 0 || !StringGrid1->item(row, 0))
        throw Refusal(QStringLiteral("Vyberte v seznamu sazbu, kterou chcete smazat."));
    const QDate from = StringGrid1->item(row, 0)->data(Qt::UserRole).toDate();
    if (session_.dialogs.askYesNo(
            QStringLiteral("Smazat repo sazbu platnou od %1?").arg(CzechFormat::date(from)),
            QStringLiteral("Repo sazby ČNB")) != mrYes)
        return;
    store_.deleteRepoRate(from);
    nacti();
}

void TFreposazby::Button4Click() {
    const Result<RepoRateSource> source = RepoRateSource::fromIni(session_.programFolder);
    if (!source)
        throw Refusal(source.error(), QStringLiteral("Repo sazby ČNB"));
    const Result<int> changed = fetchRepoRates(*source, store_);
    if (!changed)
        throw Refusal(changed.error(), QStringLiteral("Repo sazby ČNB"));
    nacti();
    session_.dialogs.showInfo(*changed == 0
                                  ? QStringLiteral("Tabulka odpovídá sazbám ČNB, nic se nezměnilo.")
                                  : QStringLiteral("Doplněno nebo opraveno sazeb: %1.").arg(*changed),
                              QStringLiteral("Repo sazby ČNB"));
}
