#include "invoicing/BankAccountsEditor.h"

#include "common/CzechFormat.h"
#include "common/CzechPlural.h"
#include "common/Money.h"
#include "core/Session.h"
#include "invoicing/CnbRates.h"

#include <QSet>

namespace {

const QString kCaption = QStringLiteral("Baknovní účty, měna, kurz");

// The rate as typed ("25,125", "1 000,5") in the form the database takes ("25.125").
QString storedRate(const QString& typed) {
    QString t = typed.trimmed();
    t.remove(u' ').remove(QChar(0x00A0));
    t.replace(u',', u'.');
    return t;
}

} // namespace

BankAccountsEditor::BankAccountsEditor(Session& session, BankAccountsStore& store)
    : session_(session), store_(store) {}

void BankAccountsEditor::begin() {
    rows = store_.load();
    for (BankAccountRow& r : rows)
        r.kurz = CzechFormat::rate(r.kurz);
    currentRow = rows.isEmpty() ? -1 : 0;
    currentColumn = BANKA;
    begun_ = rows;
}

QList<BankAccountRow> BankAccountsEditor::rowsToStore() const {
    QList<BankAccountRow> list;
    for (const BankAccountRow& r : rows)
        if (r.id != 0 || !QString(r.banka + r.ucet + r.iban + r.bic + r.mena + r.kurz).trimmed().isEmpty())
            list << r;
    return list;
}

Result<void> BankAccountsEditor::check(const QList<BankAccountRow>& list) const {
    QSet<QString> seen;
    for (int i = 0; i < list.size(); ++i) {
        const BankAccountRow& r = list[i];
        const int line = i + 1;
        const QString mena = r.mena.trimmed().toUpper();
        if (mena.isEmpty())
            return Result<void>::fail(QStringLiteral("Řádek %1 nemá vyplněnou měnu.").arg(line));
        if (seen.contains(mena))
            return Result<void>::fail(
                QStringLiteral("Měna %1 je v tabulce dvakrát. Každá měna smí mít jen jeden řádek s účtem a "
                               "kurzem; opravte nebo smažte jeden z nich.")
                    .arg(mena));
        seen.insert(mena);
        const struct {
            const QString& text;
            const char* name;
        } texts[] = {{r.banka, "BANKA"}, {r.ucet, "UCET"}, {r.iban, "IBAN"}, {r.bic, "BIC"}, {mena, "MENA"}};
        for (const auto& t : texts) {
            const int width = store_.width(QLatin1String(t.name));
            if (width > 0 && t.text.trimmed().size() > width)
                return Result<void>::fail(QStringLiteral("Řádek %1: %2 smí mít nejvýše %3.")
                                              .arg(line)
                                              .arg(QLatin1String(t.name))
                                              .arg(czechCount(width, {"znak", "znaky", "znaků"})));
        }
        const QString kurz = storedRate(r.kurz);
        const std::optional<Money> m = Money::parse(kurz);
        if (!kurz.isEmpty() && (!m || *m < Money()))
            return Result<void>::fail(
                QStringLiteral("Řádek %1: kurz „%2“ není kladné číslo.").arg(line).arg(r.kurz.trimmed()));
    }
    return Result<void>::ok();
}

bool BankAccountsEditor::save() {
    QList<BankAccountRow> list = rowsToStore();
    if (const Result<void> c = check(list); !c) {
        session_.dialogs.showError(c.error(), kCaption);
        return false;
    }
    for (BankAccountRow& r : list) {
        for (QString* text : {&r.banka, &r.ucet, &r.iban, &r.bic})
            *text = text->trimmed();
        r.mena = r.mena.trimmed().toUpper();
        r.kurz = storedRate(r.kurz);
    }
    store_.save(list);
    return true;
}

void BankAccountsEditor::fetchCnbRate() {
    int eur = -1;
    for (int r = 0; r < rows.size(); ++r)
        if (rows[r].mena.trimmed().toUpper() == QLatin1String("EUR"))
            eur = r;
    if (eur < 0) {
        session_.dialogs.showError(QStringLiteral("V tabulce není řádek měny EUR."),
                                   QStringLiteral("kurz ČNB"));
        return;
    }
    const Result<QString> rate =
        ::fetchCnbRate(session_.programFolder, session_.clock.now().date(), QStringLiteral("EUR"));
    if (!rate) {
        session_.dialogs.showError(rate.error(), QStringLiteral("kurz ČNB"));
        return;
    }
    rows[eur].kurz = CzechFormat::rate(*rate);
    currentRow = eur;
    currentColumn = KURZ;
}

void BankAccountsEditor::insertRow() {
    const int at = currentRow < 0 ? int(rows.size()) : currentRow + 1;
    rows.insert(at, BankAccountRow{});
    currentRow = at;
    currentColumn = BANKA;
}

bool BankAccountsEditor::down() {
    if (currentRow != rows.size() - 1)
        return false;
    insertRow();
    return true;
}

void BankAccountsEditor::deleteRow() {
    if (currentRow < 0 || currentRow >= rows.size())
        return;
    if (session_.dialogs.askYesNo(QStringLiteral("Smazat záznam?"), QStringLiteral("Potvrzení")) != mrYes)
        return;
    rows.removeAt(currentRow);
    currentRow = std::min(currentRow, int(rows.size()) - 1);
}
