#pragma once
#include "invoicing/InvoiceStore.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

class Picker;
struct Session;

// One edit session of the invoice window "Generace faktury" over the working invoice "f"/"fr":
// the three modes, the header values being typed, the lines with their marks, the VAT choice,
// the totals, the payer chosen anew and the write. No widgets: the window TFgfaktury shows these
// values, hands back what the user typed and calls one method per event. Every question and
// message goes through the session's Dialogs.
class InvoiceGeneration {
public:
    enum class Mode { MultiOrder, SingleOrder, Correction };

    InvoiceGeneration(Session& session, Picker& picker);

    InvoiceStore& store() { return store_; }

    // --- Preparation (the commands) ----------------------------------------------------------
    // "Generace faktury" on an order of the list: the payer's orders claimed and made the lines
    // (Refusal as InvoiceStore::prepareForPayer). Multi-order mode, "dph 21".
    void beginForPayer(const QString& cisloc);
    // "Vytvořit fakturu" of the order editor, on its working header "o"; the warning about the
    // date of supply is shown here. Single-order mode, "dph 21".
    void beginForOrder();
    // "Oprava faktury": the invoice's orders claimed and the invoice loaded; the VAT choice from
    // its first line. Correction mode.
    void beginCorrection(const QString& cfakt);

    // --- The window's life -------------------------------------------------------------------
    // What showing the window does: totals, the chosen payer forgotten, marking off, in
    // multi-order mode with one line its order reference into the header.
    void show();
    // The window closes in whatever way: marking off; this workstation's claims released, except
    // for an invoice of the order editor, whose order stays claimed by the editor.
    void close();

    // What the window shows now counts as unchanged (after showing, once the controls hold it).
    void markUnchanged();
    // Anything typed, chosen, marked or deleted since markUnchanged() that no write has stored:
    // closing the window drops it with the working invoice.
    bool hasUnsavedChanges() const;

    // --- Events ------------------------------------------------------------------------------
    // Totals: SUMA_FA from the lines, ZAOK halves away from zero, HALERE; por 0.
    void prepocti();
    // "dph 0" / "dph 21" for every line, then prepocti.
    void chooseVat(bool rate21);
    // A change of the issue date or of the due days: the due date follows.
    void issueDateChanged(const QDate& date);
    void daysChanged(int value);
    // A line's editable texts changed in the grid: kept until "uložit změny", meanwhile the
    // write is disabled.
    void editLine(int row, const QString& text, const QString& objednavka);
    // "uložit změny".
    void postLine();
    // "?": another payer from the pick-list in payer mode.
    void choosePayer();
    // "hromadný výběr" ticked or unticked.
    void setMarking(bool on);
    // A click into column "v" of a line while marking.
    void toggleMark(int row);
    // "smazat řádek" (the current line) / "smazat vybrané řádky" (the marked ones).
    void deleteLines();
    // "ponechat vybrané obj".
    void keepMarked();
    // "vytvořit fakturu" / "opravit fakturu": true when the invoice was written (result is then
    // minus its number and the window closes).
    bool write();
    // "ČNB": the bank's rate of the invoice currency for the date of supply into "kurz"; a failed
    // fetch leaves the rate and says why.
    void fetchRate();
    // After a written invoice: fa.pdf deleted, the print program's "/FAPDF" run and waited for,
    // and the invoice's ISDOC file written as "Tisk fakrury" writes it.
    void printInvoice();

    // --- What the window shows ---------------------------------------------------------------
    Mode mode = Mode::MultiOrder;
    InvoiceHeader header; // the editable values as typed: objed, dates, kurz
    QList<InvoiceLine> lines;
    int current = 0; // the current line
    int days = 60;   // "dní"
    bool vat21 = true;
    bool marking = false;
    int por = 0;
    int newPayerId = 0;
    bool writeEnabled = true; // "vytvořit fakturu"
    bool deleteEnabled = true;
    int result = 0; // 0, or minus the invoice number written

    // "kurz" as the window shows it, "##0.###": at most three places (halves away from zero) with
    // a decimal comma. The rate keeps its six places for the write unless another is typed.
    QString rateShown() const;
    // The text standing in "kurz" when an event comes: it becomes the rate only when it is not
    // the text the window showed.
    void rateTyped(const QString& text);

    QString writeCaption() const;
    QString deleteCaption() const;
    bool saveEnabled() const { return !marking; }
    bool markingVisible() const { return mode == Mode::MultiOrder; }
    // The lines panel: 24 pixels a line plus 36 for fewer than 26 lines, else 635; the window is
    // 320 higher.
    static int panelHeight(int lineCount) { return lineCount < 26 ? 24 * lineCount + 36 : 635; }
    int windowHeight() const { return panelHeight(int(lines.size())) + 320; }
    bool lineEdited() const { return pending_.has_value(); }

private:
    void begin(Mode m, int payerDays, bool rate21);
    void readLines();
    void objedFromOnlyLine();
    bool askError(const QString& text);

    struct Edit {
        int id;
        QString text;
        QString objednavka;
    };

    // The values a close would drop.
    struct Shown {
        InvoiceHeader header;
        QList<InvoiceLine> lines;
        int days = 0;
        bool vat21 = true;
        int newPayerId = 0;
        bool operator==(const Shown&) const = default;
    };
    Shown shown() const { return {header, lines, days, vat21, newPayerId}; }

    Session& session_;
    Picker& picker_;
    InvoiceStore store_;
    std::optional<Edit> pending_;
    Shown unchanged_;
};
