#include "payments/Balances.h"

#include "core/Session.h"

#include <QCoreApplication>
#include <QHash>
#include <QLocale>

namespace {

QString issuedTitle(const QString& field) {
    static const QHash<QString, QString> titles{
        {QStringLiteral("ODBPSC"), QStringLiteral("PSČ")},
        {QStringLiteral("SUMA_ZV"), QStringLiteral("základ")},
        {QStringLiteral("SUMA_DPHV"), QStringLiteral("dph")},
        {QStringLiteral("SUMA_FA"), QStringLiteral("suma Fa")},
        {QStringLiteral("ZAOK"), QStringLiteral("zaokrouhleno")},
        {QStringLiteral("MENA"), QStringLiteral("měna")},
        {QStringLiteral("UHRADA"), QStringLiteral("uhrazeno")},
        {QStringLiteral("DATUMUHR"), QStringLiteral("datum úhrady")},
        {QStringLiteral("KURZ"), QStringLiteral("kurz")},
    };
    return titles.value(field, field);
}

QString receivedTitle(const QString& field) {
    static const QHash<QString, QString> titles{
        {QStringLiteral("CFAKTVF"), QStringLiteral("vydaná fa")},
        {QStringLiteral("CISOBJ"), QStringLiteral("Objed.")},
        {QStringLiteral("CFAKT"), QStringLiteral("VS")},
        {QStringLiteral("NCSD"), QStringLiteral("částka")},
        {QStringLiteral("MENA"), QStringLiteral("měna")},
        {QStringLiteral("PRIKAZANO"), QStringLiteral("v příkazu")},
    };
    return titles.value(field, field);
}

// How a field of the invoice grid is written: amounts with two places, the rate as a rate.
int decimalsOf(SaldoStore::Kind kind, const QString& field) {
    static const QStringList issued{QStringLiteral("SUMA_ZV"), QStringLiteral("SUMA_DPHV"),
                                    QStringLiteral("SUMA_FA"), QStringLiteral("ZAOK"),
                                    QStringLiteral("UHRADA")};
    static const QStringList received{QStringLiteral("NCSD"), QStringLiteral("UHRADA"),
                                      QStringLiteral("PRIKAZANO")};
    if (field.compare(QLatin1String("KURZ"), Qt::CaseInsensitive) == 0)
        return BalanceColumn::kRate;
    return (kind == SaldoStore::Kind::Issued ? issued : received).contains(field) ? 2
                                                                                  : BalanceColumn::kAsGiven;
}

} // namespace

Balances::Balances(Session& session, SaldoStore& store, std::optional<BalancePreset> preset)
    : session_(session), store_(store), preset_(std::move(preset)) {}

QString Balances::title() const {
    return kind() == SaldoStore::Kind::Issued ? QStringLiteral("vydané faktury")
                                              : QStringLiteral("přijaté faktury");
}

QString Balances::caption() const {
    return preset_ ? title() + QStringLiteral(" – ") + preset_->title : title();
}

QList<BalanceColumn> Balances::gridColumns() const {
    QList<BalanceColumn> out;
    for (const QString& f : store_.gridFields())
        out.append({f, kind() == SaldoStore::Kind::Issued ? issuedTitle(f) : receivedTitle(f),
                    decimalsOf(kind(), f)});
    return out;
}

QList<BalanceColumn> Balances::paymentColumns() {
    return {{QStringLiteral("DATUM"), QStringLiteral("datum úhrady"), BalanceColumn::kAsGiven},
            {QStringLiteral("D"), QStringLiteral("částka"), 2},
            {QStringLiteral("CISLOVYPISU"), QStringLiteral("čís.dokl."), BalanceColumn::kAsGiven},
            {QStringLiteral("KURZ"), QStringLiteral("kurz"), BalanceColumn::kRate}};
}

QList<BalanceColumn> Balances::lineColumns() {
    return {{QStringLiteral("OBJEDNAVKA"), QStringLiteral("OBJEDNAVKA"), BalanceColumn::kAsGiven},
            {QStringLiteral("TEXT"), QStringLiteral("TEXT"), BalanceColumn::kAsGiven},
            {QStringLiteral("CENA"), QStringLiteral("CENA"), 2},
            {QStringLiteral("CELKEM"), QStringLiteral("CELKEM"), 2}};
}

bool Balances::isOpen(const QVariant& uhrada, const QVariant& amount) {
    return Money::fromVariant(uhrada).value_or(Money()) != Money::fromVariant(amount).value_or(Money());
}

QString Balances::detailKey() const {
    return kind() == SaldoStore::Kind::Issued ? QStringLiteral("CFAKT") : QStringLiteral("CISLOC");
}

QString Balances::markKey() const {
    return kind() == SaldoStore::Kind::Issued ? QStringLiteral("CFAKT") : QStringLiteral("id");
}

void Balances::open() {
    quiet_ = true;
    if (preset_) {
        fromOn = false;
        toOn = false;
        choice = Unpaid;
    }
    refresh();
}

void Balances::refresh() {
    RowCondition c;
    switch (choice) {
    case All:
        c.addTrue();
        break;
    case Unpaid:
        c.addColumn(QStringLiteral("UHRADA"), RowCondition::Op::Ne, store_.amountColumn());
        break;
    case Paid:
        c.addColumn(QStringLiteral("UHRADA"), RowCondition::Op::Eq, store_.amountColumn());
        break;
    }
    if (fromOn && from.isValid())
        c.addDate(store_.dateColumn(), RowCondition::Op::Ge, from);
    if (toOn && to.isValid())
        c.addDate(store_.dateColumn(), RowCondition::Op::Le, to);
    if (preset_)
        c.append(preset_->condition);
    c.append(gridFilter_);
    condition_ = c;
    totals = totalsCaption(store_.totals(condition_));
    quiet_ = false;
    reload = ListReload::Fresh;
}

void Balances::dateChanged(bool fromDate) {
    if ((fromDate ? fromOn : toOn) && !quiet_)
        refresh();
}

void Balances::markingChanged() {
    totals = totalsCaption(store_.totals(condition_));
}

void Balances::print(bool shortForm, const QStringList& selected) {
    // The details do not follow a row changed while the print program runs.
    quiet_ = true;
    const RowCondition c = printCondition(marking ? selected : QStringList());
    QCoreApplication::processEvents();
    session_.processes.run(session_.programFolder + QStringLiteral("fosk"), {printJob(shortForm), c.text()},
                           false, true);
    quiet_ = false;
}

void Balances::filterChanged(const RowCondition& fragment) {
    gridFilter_ = fragment;
    refresh();
}

void Balances::sortBy(const QString& field, bool descending) {
    sortField_ = field;
    sortDescending_ = descending;
    refresh();
}

void Balances::enterPayment() {
    if (!paymentEntry_)
        return;
    const QString cfakt = current;
    paymentEntry_(cfakt);
    // The paid total and date are the database's: the invoice is read again.
    reload = ListReload::Again;
    moveTo = cfakt;
}

QString Balances::printJob(bool shortForm) const {
    if (kind() == SaldoStore::Kind::Received)
        return QStringLiteral("/SEST3");
    return shortForm ? QStringLiteral("/SEST4") : QStringLiteral("/SEST2");
}

RowCondition Balances::printCondition(const QStringList& marked) const {
    RowCondition c = condition_;
    if (kind() == SaldoStore::Kind::Issued)
        c.setSelection(QStringLiteral("cfakt"), QStringLiteral("9"), QStringLiteral("CFAKT"), marked);
    else
        c.setSelection(QStringLiteral("id"), QStringLiteral("0"), QStringLiteral("id"), marked);
    return c;
}

QString Balances::totalsCaption(const SaldoStore::Totals& t) {
    const QLocale cz(QLocale::Czech);
    auto whole = [&](Money m) { return cz.toString(roundHalfAway(m).units() / Money::kScale); };
    return whole(t.czk) + QStringLiteral(" CZK  ") + whole(t.eur) + QStringLiteral(" EUR");
}
