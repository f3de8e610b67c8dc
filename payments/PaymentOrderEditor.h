#pragma once
#include "common/Money.h"
#include "core/ColumnLayout.h"
#include "payments/BankSettings.h"
#include "payments/BatchBankFiles.h"
#include "payments/PaymentOrderModel.h"
#include "payments/PaymentOrderStore.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class ReportPresenter;
struct Session;

// Writes the bank's files of a stored batch; the window shows its progress while it does.
using BankFilesStep = std::function<void(const BatchFileRequest& request)>;

// "Vytvoření příkazu k úhradě" without widgets: the received invoices due up to a date (the
// grid's model), the amounts to pay now and their totals, the listing ("opis"), the batch for the
// bank ("soubor pro banku") with the VAT register's questions, the deletion of the last batch and
// the grid's saved column layout. The window TFprikaz shows these values, writes back the two
// dates, and calls one method per event.
class PaymentOrderEditor {
public:
    PaymentOrderEditor(Session& session, PaymentOrderStore& store);

    // The bank files of a new batch; without a step they are written at once (BatchBankFiles).
    void setBankFiles(BankFilesStep step) { bankFiles_ = std::move(step); }

    static const QString& caption();

    // --- Events ------------------------------------------------------------------------------
    // Showing the window: the bank of dorva.ini and the firm's EUR account, the bank folder, the
    // list due up to today without amounts, today as the payment date, the last batch.
    void begin();
    // The limit dueBy has changed: the list built again, the amounts entered kept.
    void dueByChanged();
    // A bank chosen (an index of bankNames()): the list in its currency, without amounts, since
    // amounts entered in one currency mean nothing in the other.
    void chooseBank(int index);
    // An amount typed into "zbývá uhradit" (NC) or "příkaz F5" (PC) of the listed row with this
    // id. Refused (Refusal) when the text is no number or the supplier has no account.
    void setAmount(int id, const QString& field, const QString& text);
    // F5 on the listed row with this id: its whole rest.
    void payRemaining(int id);
    // "opis": the listing of the rows with an amount, through the presenter (preview or design).
    void opis(ReportPresenter& presenter);
    // "soubor pro banku": the VAT register's questions, the confirmation, the batch stored under
    // its write key, its bank files, and the list built anew. A weekend payment date is refused.
    void souborProBanku();
    // "smazat poslední dávku č. ": after the question, the last batch deleted and everything
    // shown anew; true when it was deleted.
    bool smazatPosledniDavku();
    // "uložit nastavení": the grid's columns into the layout file (Refusal when it cannot be
    // written). "smazat nastavení": the file deleted.
    void ulozitNastaveni(const QList<ColumnLayout::Column>& columns);
    void smazatNastaveni();
    // A sort of the grid by one of its fields.
    void sortBy(const QString& field, bool descending);

    // --- What the window shows -------------------------------------------------------------
    QDate dueBy;   // "splatnost do"
    QDate payDate; // "datum splatnosti příkazu"
    int count = 0; // rows with a positive amount
    Money sum;     // their sum
    QString sumText() const;
    // Amounts entered (typed or F5) that no batch has taken: what closing the window drops.
    bool hasUnsavedChanges() const { return count > 0; }
    // The banks offered: the one of dorva.ini, then the firm's EUR account.
    QStringList bankNames() const;
    int bankIndex() const { return bankIndex_; }
    const BankSettings& bank() const { return bank_; }
    const QString& bankFolder() const { return bankFolder_; }
    int lastBatch() const { return lastBatch_; }
    QString deleteCaption() const;
    // The grid's columns as designed and as saved ("saldoprik.slo"; empty when not saved).
    static QList<ColumnLayout::Column> designedColumns();
    QList<ColumnLayout::Column> savedLayout() const;

    PaymentOrderModel& model() { return model_; }
    PaymentOrderStore& store() { return store_; }

private:
    void rebuild();
    void spoctiZ();
    bool payDateAccepted();
    QString layoutFile() const;

    Session& session_;
    PaymentOrderStore& store_;
    PaymentOrderModel model_;
    BankFilesStep bankFiles_;
    QList<BankSettings> banks_;
    BankSettings bank_;
    int bankIndex_ = 0;
    QString bankFolder_;
    QString firmName_ = QStringLiteral("Spedice Halux");
    bool keepEntered_ = false;
    int lastBatch_ = 0;
};
