#pragma once
#include "partners/AddressBook.h"

// What the caller of the payer address book asks for: browsing (the main menu), adding a new
// payer or correcting a given one (the order editor).
enum class PayerRequest { Browse, Add, Correct };

// The payer address book "Číselník plátců" (table platce) without widgets: the request and its
// answer on top of the common address-book rules.
class PayerAddressBook : public AddressBook {
public:
    PayerAddressBook(Session& session, PayerRequest request = PayerRequest::Browse, int payerId = 0);

    static AddressTable::Spec spec();

    // Showing: reads the list and applies the request. Returns the list row put into edit mode
    // (a new row for Add: rows().size()), or -1 when the window browses (also for a payer to
    // correct that does not exist).
    int start();
    PayerRequest request() const { return request_; }

    // "Zapsat": as AddressBook; under an Add or Correct request the saved id becomes the answer
    // and the window is to close (closeAfterSave()).
    int save(const AddressRow& values) override;
    // "Zpět" in the panel also drops the request: the window goes on browsing and answers nothing.
    void cancel() override;
    bool closeAfterSave() const { return answer_.has_value(); }
    std::optional<int> answer() const { return answer_; }

    // "dlouhá adresa na OBJ": the one-line address from the name lines.
    static QString longAddress(const QString& adr1, const QString& adr2);

private:
    PayerRequest request_;
    int payerId_;
    std::optional<int> answer_;
};
