#pragma once
#include <QString>

struct Session;

// "tisk opravného DD": the corrective tax document of one invoice, printed with the case
// reference the user typed; the reference is kept for the next showing. No widgets: the window
// TFtiskoprdd shows the reference, writes back what was typed and calls print().
class CorrectiveDocument {
public:
    explicit CorrectiveDocument(Session& session) : session_(session) {}

    // The window's showing for this invoice.
    void begin(const QString& cfakt);
    // "Tisk": the print program run for the invoice with the case reference, waiting for it
    // (fa.pdf deleted first); an empty reference prints the ordinary invoice. The window then
    // closes.
    void print();

    const QString& invoice() const { return cfakt_; }
    QString caseReference; // "spisová zn."

private:
    Session& session_;
    QString cfakt_;
};
