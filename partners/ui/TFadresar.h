#pragma once
#include "partners/PayerBook.h"
#include "partners/ui/AddressBookWindow.h"

#include <optional>

class QPlainTextEdit;
class QWidget;
struct Session;

// Shows the payer address book modally; returns the id of the payer saved in answer to Add or
// Correct, or nullopt (browsing, "Zpět", or an edit cancelled in the panel).
std::optional<int> showPayerBook(QWidget* parent, Session& session, PayerRequest request, int payerId = 0);

// "Číselník plátců": the payers' list and edit panel over PayerAddressBook, with "Ares" (the company
// register through mi_ravo), "dlouhá adresa na OBJ" and the title-click search.
class TFadresar : public AddressBookWindow {
    Q_OBJECT
public:
    TFadresar(Session& session, Picker& picker, PayerRequest request = PayerRequest::Browse, int payerId = 0,
              QWidget* parent = nullptr);

    void FormShow();
    void AresClick();         // "Ares"
    void DlouhaAdresaClick(); // "dlouhá adresa na OBJ"
    void DBGrid1TitleClick(int column) override;

    const PayerAddressBook& book() const { return payers_; }
    std::optional<int> answer() const { return payers_.answer(); }

    QPushButton* Button7 = nullptr; // "Ares"
    QPushButton* Button8 = nullptr; // "dlouhá adresa na OBJ"
    QPlainTextEdit* ADRESA = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void afterSave(int id) override;

private:
    PayerAddressBook payers_;
    bool shown_ = false;
};
