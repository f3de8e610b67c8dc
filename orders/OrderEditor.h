#pragma once
#include "common/Money.h"
#include "orders/OrderStore.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

class Picker;
struct Session;

// The payer address book as the editor uses it: opened to add a payer or to correct one, it
// answers with the id of the payer saved, or nothing.
enum class PayerBookRequest { Add, Correct };
using PayerBook = std::function<std::optional<int>(PayerBookRequest request, int payerId)>;

// "Vytvořit fakturu": invoices the order in the editor; true when an invoice was written (the
// editor then closes without changing its result).
using InvoiceFromOrder = std::function<bool(class OrderEditor& editor)>;

// One side of the stop panel as the window shows it.
struct StopPanel {
    QString memo;           // the place being entered
    int placeId = 0;        // id_N / id_V: its id in mista, 0 when typed freely
    int poradi = 1;         // poradiN / poradiV: the stop number "vložit - přidat" writes
    bool smazat = false;    // "smazat" visible (the last stop is selected)
    bool rewriting = false; // caption "Přepsat" instead of "vložit - přidat"
};

// One edit session of an order in the working tables: the header row, the amount boxes, the
// carrier and payer blocks, the stops, and the saves. No widgets: the window TFvstup shows these
// values, writes back what the user typed, and calls one method per event.
class OrderEditor {
public:
    OrderEditor(Session& session, OrderStore& store, Picker& picker);

    void setPayerBook(PayerBook book) { payerBook_ = std::move(book); }
    void setInvoiceFromOrder(InvoiceFromOrder f) { invoice_ = std::move(f); }

    // --- Start and end -----------------------------------------------------------------------
    // Binds to the prepared working tables: mode 0 (new, copy) or 1 (correction), the amounts,
    // the invoice mark of the list's current order; with stops, rebuilds both displays.
    // Then what showing the window does: the EUR rate, the modes' rules, the memos reset.
    void begin(int tag, Money nc, Money pc, Money provize, const QString& listCislofakt, bool withStops);
    // The price correction shows "Opravit NC, PC".
    void showPriceCorrection() { opravitVisible = true; }
    // The window's caption: "zadání OBJ" and what is being done (a new order, a copy, a
    // correction of which order).
    QString caption() const;
    // Why "Zapsat" is off (empty while it is on).
    QString zapsatReason() const;
    // What the window shows now counts as unchanged; changed(): anything typed or any stop added
    // or deleted since.
    void markUnchanged();
    bool changed() const;
    // The window closes, in whatever way; the caller releases the claims.
    void close();

    // --- Header ------------------------------------------------------------------------------
    QVariant value(const QString& column) const { return row_.value(column.toUpper()); }
    void setValue(const QString& column, const QVariant& v) { row_.insert(column.toUpper(), v); }
    const QVariantMap& row() const { return row_; }
    // Leaving DATUM: ROK follows its year.
    void leaveDatum();
    // A currency chosen in MENA (purchase) or MENAP (selling): the rate becomes 1 or kur.
    void chooseCurrency(bool selling, const QString& mena);
    // The red marker beside D_ADRESA.
    bool addressTooLong() const { return value(QStringLiteral("D_ADRESA")).toString().size() >= 90; }

    // --- Carrier -----------------------------------------------------------------------------
    // Leaving D_RAAL; towards: the control getting the focus ("Zpet", "ButtonDopravce" stop it).
    void leaveRaal(const QString& towards);
    void pickCarrier();
    void newCarrier();
    void saveCarrier();

    // --- Payer -------------------------------------------------------------------------------
    void pickPayer();
    void newPayer();
    void correctPayer();
    // The payer's four e-mail addresses for the chooser; nothing (after the error box) without
    // a payer.
    std::optional<QStringList> payerEmails();

    // --- Code lists --------------------------------------------------------------------------
    void pickGoods();
    void saveGoods();
    void pickDateText(StopSide side);
    void saveDateText(StopSide side);

    // --- Stops -------------------------------------------------------------------------------
    StopPanel& panel(StopSide side) { return side == StopSide::Loading ? loading : unloading; }
    void pickPlace(StopSide side);
    void savePlace(StopSide side);
    void addStop(StopSide side);
    // A double click on a display row of that stop number (CISOBJ).
    void selectStop(StopSide side, int poradi);
    void deleteStop(StopSide side);
    // udeN2 / udeV2.
    void rebuild(StopSide side);

    // --- Saves -------------------------------------------------------------------------------
    // "Zapsat": true when the order was written (tag is then minus its key). A failing check
    // shows its message and returns false; a database error is thrown with the button disabled.
    bool zapsat();
    // "Opravit NC, PC": likewise.
    bool opravitNCPC();
    // "Vytvořit fakturu": true when an invoice was written (the window closes, tag unchanged).
    bool vytvoritFakturu();
    // The values being edited (the amount boxes and the first places included) into the
    // working header "o", which the invoice of "Vytvořit fakturu" is made from.
    void postHeader();

    // What the window shows besides the row.
    int tag = 0;
    Money nc, pc, provize, stopPrice;
    Money kur;
    bool datumReadOnly = false;
    bool zapsatEnabled = true;
    bool fakturaEnabled = true;
    bool opravitVisible = false;
    bool opravitEnabled = true;
    bool nefakturovatVisible = false;
    bool nefakturovatChecked = false;
    StopPanel loading, unloading;
    // The control to focus after the last action (designer name), empty to leave it.
    QString focus;

    OrderStore& store() { return store_; }

private:
    void fillCarrier(const Partner& p);
    void fillPayer(const Partner& p);
    void updateHeaderForSave();
    bool askWarning(const QString& text);

    Session& session_;
    OrderStore& store_;
    Picker& picker_;
    PayerBook payerBook_;
    InvoiceFromOrder invoice_;
    QVariantMap row_;
    bool copying_ = false;
    QString zapsatReason_;
    struct Snapshot {
        QVariantMap row;
        Money nc, pc, provize, stopPrice;
        QString loadingMemo, unloadingMemo;
        bool nefakturovat = false;
        bool operator==(const Snapshot&) const = default;
    };
    Snapshot snapshot() const;
    Snapshot unchanged_;
    bool stopsChanged_ = false;
};

// ZISK: PC x KURZP - NC x KURZ - PROVIZE in four-place arithmetic, rounded to whole hundreds.
Money orderProfit(Money pc, Money kurzp, Money nc, Money kurz, Money provize);
