#pragma once
#include "common/Db.h"
#include "common/Money.h"
#include "common/RowCondition.h"
#include "payments/SaldoStore.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

struct Session;

// A column of a balance grid: its field, its title and how its values are written.
struct BalanceColumn {
    static constexpr int kAsGiven = -1; // as the database gives it
    static constexpr int kRate = -2;    // a rate, Czech with its own places
    QString field;
    QString title;
    int decimals = kAsGiven; // else an amount with that many places
};

// An opening on some invoices only (the overview's bars): the condition kept besides the grid
// filter, and what the window's title adds.
struct BalancePreset {
    RowCondition condition;
    QString title;
};

// "zápis úhrady" for the invoice with this number; returns when the entry has closed.
using PaymentEntryWindow = std::function<void(const QString& cfakt)>;

// One showing of a balance window ("vydané faktury" over SaldoStore::Kind::Issued, "přijaté
// faktury" over Received) without its widgets: the selection its top bar holds, the condition
// built from it (filtrTXT), the totals, the printing through the print program and the list's
// reloads. The window copies its controls into the public fields, calls one method per event and
// shows the state again.
class Balances {
public:
    enum Choice { All = 0, Unpaid = 1, Paid = 2 }; // "vše", "jen neuhrazené", "jen uhrazené"

    // What the window does with its list after an action.
    enum class ListReload {
        None,
        Fresh, // the details cleared, the list loaded anew, its first row current
        Again, // the list read again in its order, the row of moveTo current
    };

    Balances(Session& session, SaldoStore& store, std::optional<BalancePreset> preset = {});

    // The payment entry opened by enterPayment(); without it enterPayment() does nothing.
    void setPaymentEntry(PaymentEntryWindow entry) { paymentEntry_ = std::move(entry); }

    // --- What the window is made of ----------------------------------------------------------
    SaldoStore& store() { return store_; }
    SaldoStore::Kind kind() const { return store_.kind(); }
    // "vydané faktury" / "přijaté faktury"; the window's caption adds the preset's title.
    QString title() const;
    QString caption() const;
    QList<BalanceColumn> gridColumns() const;
    static QList<BalanceColumn> paymentColumns();
    static QList<BalanceColumn> lineColumns();
    // The field whose cell is drawn red while the invoice is open, and whether a row is open: its
    // paid total UHRADA differs from the amount (an amount in a payment order is not paid).
    static QString markedField() { return QStringLiteral("CFAKT"); }
    static bool isOpen(const QVariant& uhrada, const QVariant& amount);
    // The field the detail grids follow (CFAKT / CISLOC) and the one marked rows are printed by
    // (CFAKT / id).
    QString detailKey() const;
    QString markKey() const;
    // "tisk - zkrácený" exists for issued invoices only.
    bool hasShortPrint() const { return kind() == SaldoStore::Kind::Issued; }
    // The pick-list mode of the column search.
    int pickMode() const { return kind() == SaldoStore::Kind::Issued ? 12 : 13; }
    // A preset opening leaves the dates and choices the user stored for the next plain one.
    bool storesSelection() const { return !preset_; }

    // --- The top bar, copied in before every action ------------------------------------------
    Choice choice = All;
    bool fromOn = false; // "od data"
    QDate from;
    bool toOn = false; // "do data"
    QDate to;
    bool marking = false; // "výběr pro tisk"
    QString current;      // the detail key of the current row ("" without one)

    // --- Events ------------------------------------------------------------------------------
    // The window is shown (its stored settings restored): a preset opening lists "jen
    // neuhrazené" without dates; then refresh().
    void open();
    // UdelejSQL: the condition from the top bar, the preset and the grid filter, the totals, the
    // list anew.
    void refresh();
    // A date was changed: the list follows when that date's box is ticked.
    void dateChanged(bool fromDate);
    // "výběr pro tisk" ticked or cleared (the totals no longer stand for what is printed).
    void markingChanged();
    // "tisk - komplet" / "tisk - zkrácený": the print program on the selection, or with
    // "výběr pro tisk" on the selected rows only (their markKey() values; none: the selection).
    void print(bool shortForm, const QStringList& selected);
    // The grid filter and the sort of its menu.
    void filterChanged(const RowCondition& fragment);
    void sortBy(const QString& field, bool descending);
    // The quiet state (while a search or the print program runs): the details do not follow.
    void setQuiet(bool quiet) { quiet_ = quiet; }
    // "zápis úhrady" for the current invoice; then the list again, on that invoice.
    void enterPayment();

    // --- What the window shows ---------------------------------------------------------------
    const RowCondition& condition() const { return condition_; } // filtrTXT
    QString totals;                                              // the first print button's caption
    bool quiet() const { return quiet_; }
    ListReload reload = ListReload::None;
    QString moveTo; // with ListReload::Again, the detail key of the row to make current
    // The list under the condition in its order.
    SqlStatement listStatement() { return store_.listStatement(condition_, sortField_, sortDescending_); }

    // The print program's job of a print button ("/SEST2", "/SEST4" or "/SEST3") and the condition
    // it prints: the condition, with marked keys the group that selects exactly those rows.
    QString printJob(bool shortForm) const;
    RowCondition printCondition(const QStringList& marked) const;
    // "1 234 CZK  56 EUR": whole units with thousands separators.
    static QString totalsCaption(const SaldoStore::Totals& totals);

private:
    Session& session_;
    SaldoStore& store_;
    std::optional<BalancePreset> preset_;
    PaymentEntryWindow paymentEntry_;
    RowCondition gridFilter_;
    RowCondition condition_;
    QString sortField_;
    bool sortDescending_ = false;
    bool quiet_ = true;
};
