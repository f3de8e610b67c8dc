#include "payments/PaymentOrderEditor.h"

#include "common/CzechFormat.h"
#include "common/DorvaIni.h"
#include "common/IniFile.h"
#include "common/Refusal.h"
#include "common/WorkingCopy.h"
#include "core/Session.h"
#include "partners/VatRegisterCheck.h"
#include "payments/BatchVatCheck.h"
#include "payments/PaymentOrder.h"
#include "printer/report/Report.h"
#include "printer/report/ReportPresenter.h"

#include <QFile>
#include <QSqlQuery>

PaymentOrderEditor::PaymentOrderEditor(Session& session, PaymentOrderStore& store)
    : session_(session), store_(store), model_(session.db, store.table()) {}

const QString& PaymentOrderEditor::caption() {
    static const QString c = QStringLiteral("Vytvoření příkazu k úhradě");
    return c;
}

QString PaymentOrderEditor::layoutFile() const {
    return session_.programFolder + QStringLiteral("saldoprik.slo");
}

// --- Showing the window -----------------------------------------------------------------------

void PaymentOrderEditor::begin() {
    const IniFile ini(session_.programFolder + QStringLiteral("dorva.ini"));
    bankFolder_ = DorvaIni::documentFolder(ini, DorvaIni::Folder::BankOrders);
    // The bank of dorva.ini (CZK, ABO files) and the firm's EUR account (SEPA files).
    banks_ = {BankSettings::fromIni(ini)};
    if (const std::optional<BankSettings> eur = store_.eurBank(); eur && !banks_.first().isEur())
        banks_.append(*eur);
    firmName_ = firmName(ini);
    bankIndex_ = 0;
    bank_ = banks_.first();
    keepEntered_ = false;
    dueBy = session_.clock.today();
    rebuild();
    payDate = session_.clock.today();
    lastBatch_ = store_.lastBatch();
}

QStringList PaymentOrderEditor::bankNames() const {
    QStringList out;
    for (const BankSettings& b : banks_)
        out << (b.isEur() && b.name != banks_.first().name ? b.name + QStringLiteral(" (EUR, SEPA)")
                                                           : b.name);
    return out;
}

QString PaymentOrderEditor::deleteCaption() const {
    return QStringLiteral("smazat poslední dávku č. ") + QString::number(lastBatch_);
}

QString PaymentOrderEditor::sumText() const {
    return PaymentOrder::sumText(sum);
}

// --- The list ---------------------------------------------------------------------------------

void PaymentOrderEditor::rebuild() {
    store_.rebuild(dueBy, keepEntered_, bank_.currency);
    model_.reload();
    keepEntered_ = true;
    spoctiZ();
}

void PaymentOrderEditor::spoctiZ() {
    const PaymentOrderStore::Totals t = store_.totals();
    count = t.count;
    sum = t.sum;
}

void PaymentOrderEditor::dueByChanged() {
    if (dueBy.isValid())
        rebuild();
}

void PaymentOrderEditor::chooseBank(int index) {
    if (index < 0 || index >= banks_.size())
        return;
    bankIndex_ = index;
    bank_ = banks_[index];
    keepEntered_ = false;
    rebuild();
}

void PaymentOrderEditor::sortBy(const QString& field, bool descending) {
    model_.reload(field, descending);
}

void PaymentOrderEditor::setAmount(int id, const QString& field, const QString& text) {
    const std::optional<Money> m = Money::parse(text);
    if (!m)
        throw Refusal(QStringLiteral("Částka ") + text + QStringLiteral(" není číslo."));
    store_.setAmount(id, field, *m);
    spoctiZ();
}

void PaymentOrderEditor::payRemaining(int id) {
    store_.payRemaining(id);
    spoctiZ();
    // The rows stay where they are.
    model_.refreshAmounts();
}

// --- Listing and batch ------------------------------------------------------------------------

bool PaymentOrderEditor::payDateAccepted() {
    const Result<void> ok = PaymentOrder::checkPayDate(payDate);
    if (!ok)
        session_.dialogs.askWithButtons(QStringLiteral("Chyba"), ok.error(), MsgType::Error, mbAbort, {});
    return bool(ok);
}

void PaymentOrderEditor::opis(ReportPresenter& presenter) {
    if (!payDateAccepted())
        return;
    Report report(session_.clock);
    report.loadFromFile(session_.programFolder + QStringLiteral("fr3/prik1.html"));
    QSqlQuery rows = store_.listing();
    report.setDataset(ReportDataset::fromQuery(QStringLiteral("frxDBDataset1"), rows));
    report.setVariable(QStringLiteral("bbanka"), bank_.listingLine());
    report.setVariable(QStringLiteral("firma_nazev"), firmName_);
    report.setVariable(QStringLiteral("splp"), CzechFormat::date(payDate));
    report.setVariable(QStringLiteral("tisk"), CzechFormat::dateTime(session_.clock.now()));
    presenter.show(report);
}

void PaymentOrderEditor::souborProBanku() {
    if (!payDateAccepted())
        return;
    // The domestic carriers the VAT register warns of: shown red, each asked about; an answer
    // No leaves the carrier out, the answers are stored with the batch.
    BatchVatCheck vat(session_.db, WorkingCopy(session_.cisloPC).sqlTable(QStringLiteral("pri")));
    VatRegisterCheck register_(
        session_.db, session_.clock,
        VatServiceSettings::fromIni(session_.programFolder, QStringLiteral("RegistrDPH")));
    const QList<BatchVatCheck::Warning> warnings = vat.warnings(register_);
    model_.setWarnings(BatchVatCheck::reasonsById(warnings));
    const QList<VatRegisterStore::Consent> consents = vat.ask(session_.dialogs, caption(), warnings);
    // The totals asked about are read again: the answers may have left carriers out.
    spoctiZ();
    if (!warnings.isEmpty())
        model_.refreshAmounts();
    const QString question =
        PaymentOrder::confirmationText(count, sum, bank_.currency, CzechFormat::date(payDate), bank_.name);
    if (session_.dialogs.askWithButtons(caption(), question, MsgType::Information, mbOKCancel, {}) != mrOk)
        return;
    const PaymentOrderStore::Batch batch = store_.writeBatch(bank_, payDate, [&](int number) {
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
            caption());
        rebuild();
        return;
    }
    if (!batch.notes.isEmpty())
        session_.dialogs.askWithButtons(caption(), batch.notes.join(u'\r'), MsgType::Warning, mbOK, {});
    const BatchFileRequest files{
        batch.number, PaymentOrder::bankFileBaseName(bankFolder_, bank_.bankCode, session_.clock.now()),
        bankFolder_, firmName_};
    if (bankFiles_)
        bankFiles_(files);
    else
        BatchBankFiles(session_).write(files);
    // Found written under its key after a broken connection, the batch is told as such.
    session_.dialogs.showInfo(
        store_.key().foundWritten() ? WriteKey::writtenText() : QStringLiteral("zapsano"), caption());
    keepEntered_ = false;
    rebuild();
    lastBatch_ = store_.lastBatch();
}

bool PaymentOrderEditor::smazatPosledniDavku() {
    if (session_.dialogs.askWithButtons(caption(),
                                        QStringLiteral("Opravdu smazat dávku č. ") +
                                            QString::number(lastBatch_) + QStringLiteral(" ?"),
                                        MsgType::Warning, mbOKCancel, {}) != mrOk)
        return false;
    store_.deleteBatch(lastBatch_);
    begin();
    return true;
}

// --- The grid's layout ------------------------------------------------------------------------

QList<ColumnLayout::Column> PaymentOrderEditor::designedColumns() {
    QList<ColumnLayout::Column> out;
    for (const QString& f : PaymentOrderModel::fields())
        out.append({f, PaymentOrderModel::title(f), 0, 0, 0, true});
    out.append({QStringLiteral("id"), QStringLiteral("id"), 0, 0, 0, false});
    return out;
}

QList<ColumnLayout::Column> PaymentOrderEditor::savedLayout() const {
    return ColumnLayout::load(layoutFile());
}

void PaymentOrderEditor::ulozitNastaveni(const QList<ColumnLayout::Column>& columns) {
    if (!ColumnLayout::save(layoutFile(), columns))
        throw Refusal(QStringLiteral("Nastavení sloupců nelze uložit do ") + layoutFile());
}

void PaymentOrderEditor::smazatNastaveni() {
    QFile::remove(layoutFile());
}
