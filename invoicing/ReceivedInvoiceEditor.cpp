/*
 * Holds the state of one received invoice while it is edited and reacts to the window's events.
 * begin() loads the working row and remembers what it showed; each event then changes the row,
 * refills the amount boxes and re-evaluates the VAT register line. The register's answer is kept
 * in verdict_, so a changed amount or account is judged again without a new lookup. write() checks
 * the row and passes it to the store.
 */
#include "invoicing/ReceivedInvoiceEditor.h"

#include "common/CzechFormat.h"
#include "common/Refusal.h"
#include "core/PickList.h"
#include "core/Session.h"
#include "invoicing/BankAccount.h"
#include "invoicing/ReceivedInvoiceStore.h"
#include "partners/VatRegisterStore.h"

#include <QFile>

using namespace ReceivedInvoiceRules;

namespace {

Refusal notAnAmount(const QString& text) {
    return Refusal(QStringLiteral("Částka ") + text + QStringLiteral(" není číslo."));
}

Money amountOf(const QString& text) {
    const std::optional<Money> m = Money::parse(text);
    if (!m)
        throw notAnAmount(text);
    return m->roundedToPower(2);
}

} // namespace

ReceivedInvoiceEditor::ReceivedInvoiceEditor(Session& session, ReceivedInvoiceStore& store, Picker& picker)
    : session_(session), store_(store), picker_(picker) {}

void ReceivedInvoiceEditor::begin() {
    written = false;
    // The old verdict is cleared before showAmounts(), which would otherwise judge the new row by
    // the previous carrier. The snapshot begun_ is taken last, so the reformatted rate and amounts
    // do not count as changes.
    row = store_.load();
    row.kurz = CzechFormat::rate(row.kurz);
    vat21 = true;
    confirmed = false;
    verdict_ = {};
    showAmounts();
    updateVat(true);
    focus = QStringLiteral("DBEdit15");
    begun_ = shown();
}

bool ReceivedInvoiceEditor::hasUnsavedChanges() const {
    return !written && !(shown() == begun_);
}

QString ReceivedInvoiceEditor::confirmationCaption() const {
    // The id and the code also decide whether the store's write() puts the account into the
    // address book, so the caption announces that update.
    if (row.dId == 0 && row.dRaal.isEmpty())
        return QStringLiteral("účet zkontrolován");
    return QStringLiteral("účet zkontrolován, uložit u dopravce ") + row.dRaal + QStringLiteral(" / ") +
           QString::number(row.dId);
}

void ReceivedInvoiceEditor::tidy() {
    for (QString* text : {&row.cfakt, &row.kurz, &row.ucet, &row.iban, &row.bic})
        *text = text->trimmed();
}

void ReceivedInvoiceEditor::pickCarrier() {
    tidy();
    const QString id = picker_.pick({0, QStringLiteral("    vyhledat dopravce"), {}, {}});
    // An empty pick and an id that is no longer in the address book are treated alike: the invoice
    // is detached and keeps its name and account.
    const std::optional<CarrierAccount> carrier = id.isEmpty() ? std::nullopt : store_.carrier(id.toInt());
    if (carrier) {
        row.dRaal = carrier->raal;
        row.dAdresa = carrier->adresa;
        row.ucet = carrier->ucet;
        row.iban = carrier->iban;
        row.bic = carrier->bic;
        row.dId = carrier->id;
    } else {
        row.dId = 0;
        row.dRaal.clear();
        focus = QStringLiteral("DBEdit1");
    }
    showAmounts();
    updateVat(true);
}

void ReceivedInvoiceEditor::typeCarrierName() {
    row.dId = 0;
    row.dRaal.clear();
    row.ucet.clear();
    row.iban.clear();
    row.bic.clear();
    verdict_ = {};
    vat = {};
}

void ReceivedInvoiceEditor::leaveBase() {
    // amountOf() throws before anything is assigned, so after a refusal the row keeps its old
    // amount while the box keeps the typed text.
    row.nc = amountOf(base);
    row.ncsd = totalFromBase(row.nc, vat21);
    showAmounts();
}

void ReceivedInvoiceEditor::leaveTotal() {
    row.ncsd = amountOf(total);
    row.nc = baseFromTotal(row.ncsd, vat21);
    showAmounts();
}

void ReceivedInvoiceEditor::showAmounts() {
    base = row.nc.toCzech(2);
    total = row.ncsd.toCzech(2);
    // The notice depends on the amount, so it is renewed here, but only once a carrier's DIČ has
    // been looked up.
    if (!verdict_.dic.isEmpty())
        updateVat(false);
}

void ReceivedInvoiceEditor::changeReceived() {
    row.splatnost = dueDate(row.datum, days);
}

void ReceivedInvoiceEditor::leaveAccount() {
    updateVat(false);
}

void ReceivedInvoiceEditor::updateVat(bool ask) {
    VatRegisterCheck check(session_.db, session_.clock,
                           VatServiceSettings::fromIni(session_.programFolder, QStringLiteral("RegistrDPH")));
    if (ask) {
        const QString dic = normalizedCzechDic(VatRegisterStore(session_.db).carrierDic(row.dId));
        verdict_ = dic.isEmpty() ? VatVerdict{} : check.check(dic);
    }
    // A rate that cannot be read counts as 1. Both factors carry kScale, so the product is divided
    // by it once: 100,00 at 25,50 gives 2 550,00.
    const Money rate = Money::parse(row.kurz).value_or(Money::fromWhole(1));
    const Money czk = Money::fromUnits(row.ncsd.units() * rate.units() / Money::kScale);
    vat = check.notice(verdict_, row.ucet, row.iban, czk);
}

void ReceivedInvoiceEditor::makeIban() {
    const Result<QString> iban = czechIban(row.ucet);
    if (!iban) {
        // The focus is set before the throw, and row.iban keeps its previous value.
        focus = QStringLiteral("DBEdit10");
        throw Refusal(iban.error(), QStringLiteral("IBAN"));
    }
    row.iban = *iban;
}

bool ReceivedInvoiceEditor::write() {
    if (!confirmed)
        return false;
    // Trimming comes first, so that the checked texts are the ones stored.
    tidy();
    if (const std::optional<Problem> p = checkForWrite(row)) {
        session_.dialogs.showInfo(p->message, QStringLiteral("Pozor"));
        focus = p->field == Problem::Field::Vs     ? QStringLiteral("DBEdit15")
                : p->field == Problem::Field::Rate ? QStringLiteral("DBEdit13")
                                                   : QStringLiteral("DBEdit10");
        return false;
    }
    // An amount refused when its field was left is not written as the amount held before it.
    for (const auto& [text, field] : {std::pair{&base, "DBEdit11"}, std::pair{&total, "DBEdit17"}})
        if (!Money::parse(*text)) {
            focus = QLatin1String(field);
            throw notAnAmount(*text);
        }
    // If this throws, fa.pdf stays in place and written stays false, so the edit still counts as
    // unsaved.
    store_.write(row);
    QFile::remove(session_.programFolder + QStringLiteral("fa.pdf"));
    written = true;
    return true;
}
