#pragma once
#include "common/Money.h"
#include "common/RowCondition.h"
#include "payments/LateInterest.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class WriteKey;
struct Session;

// Whom one reminder goes to: a payer by IČO (by name when the invoices carry no IČO), in one
// currency, since a reminder's total and its payment code have one currency.
struct PayerKey {
    QString ico;
    QString name;
    QString currency;
    bool operator==(const PayerKey&) const = default;
};

// dorva.ini, section Upominky: whether every invoice of a CZK reminder carries the flat
// "náklady spojené s uplatněním pohledávky" (key Naklady, "A" or "N", default "N"), and the days
// the "předžalobní výzva" gives to pay (key Lhuta, 1 to 90, default 10).
struct ReminderSettings {
    bool flatCosts = false;
    int deadlineDays = 10;
    static ReminderSettings read(const QString& programFolder);
};

// An issued invoice past its due date and not paid in full, as the list shows it.
struct OverdueInvoice {
    int id = 0; // fakt.id
    QString cfakt;
    PayerKey payer;
    QDate issued;
    QDate due;
    Money total; // ZAOK, the amount to pay
    Money paid;  // UHRADA
    Money left;
    int daysOverdue = 0;
    int lastLevel = 0; // 0: no reminder sent yet
    QDate lastDate;
};

// One invoice of a reminder with what it claims.
struct ReminderLine {
    QString cfakt;
    QDate issued;
    QDate due;
    Money left;
    int days = 0;
    Money rate; // per cent a year
    Money interest;
    Money costs;
};

// A reminder as written: its head row in upominky and its invoices in upominky_fa.
struct Reminder {
    int id = 0;
    PayerKey payer;
    int level = 1;
    QDate date;
    QDate deadline; // level 3 only
    QString way;
    QStringList addresses;
    QDateTime sent; // null while not sent
    std::vector<ReminderLine> lines;
    Money total() const;
};

// All SQL of the reminders: the overdue list, the repo-rate history, and the reminder history
// (upominky, upominky_fa), whose rows are only added.
class ReminderStore {
public:
    explicit ReminderStore(Session& session);

    // Every issued invoice due before `asOf` with an amount left, oldest due first within a payer,
    // with the level and date of its last reminder sent. gridFilter narrows the list; its columns
    // are those of overdueColumns().
    std::vector<OverdueInvoice> overdue(const QDate& asOf, const RowCondition& gridFilter = {});
    // The columns of the overdue list a grid filter may name: fakt's own (CFAKT, ODB1, ICO, MENA,
    // VYSTAVENI, SPLATNOST, ZAOK, UHRADA) and ZBYVA, the amount left.
    static QStringList overdueColumns();

    std::vector<RepoRate> repoRates();
    // A repo rate valid from `from` (the row of that date replaced); refused for a rate outside
    // 0 to 100 % or without a date.
    void saveRepoRate(const QDate& from, Money rate);
    void deleteRepoRate(const QDate& from);
    // Several rates at once, all or none.
    void saveRepoRates(const std::vector<RepoRate>& rates);

    // What a reminder of `level` dated `date` is to claim from the payer, read under row locks on
    // the invoices (so an invoice paid meanwhile is left out, whatever the list showed), and
    // written as a reminder not yet sent, under the key. Left out: invoices paid in full, not yet
    // overdue, already reminded at this level on this date, or at a higher level before. Nothing
    // (std::nullopt) when no invoice is left, or when `requireAddress` and the payer has no
    // e-mail address (then *noAddress is set). With flatCosts, every invoice of a CZK reminder
    // carries the flat 1 200 CZK; a level 3 reminder gives deadlineDays to pay. A key written
    // before gives the reminder written then.
    std::optional<Reminder> reserve(const PayerKey& payer, int level, const QDate& date, const QString& way,
                                    const ReminderSettings& terms, bool requireAddress, WriteKey& key,
                                    bool* noAddress = nullptr);
    // The reminder went out: its time of sending.
    void markSent(int id);
    // A reminder that could not go out is taken back with its invoices, so it can be made again.
    void cancel(int id);
    std::optional<Reminder> load(int id);
    // The reminders sent of one invoice, oldest first.
    std::vector<Reminder> history(const QString& cfakt);

    // The payer's e-mail addresses: those of its invoices marked for sending, else its address
    // book entry; only plain addresses, each once.
    QStringList addresses(const PayerKey& payer);

private:
    Session& session_;
};
