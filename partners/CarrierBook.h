#pragma once
#include "partners/AddressBook.h"

// The carrier address book "Číselník dopravců" (table dopravce) without widgets.
class CarrierBook : public AddressBook {
public:
    explicit CarrierBook(Session& session);

    static AddressTable::Spec spec();
    // The carrier's code takes at most this many characters, as the edit field lets them be typed.
    static constexpr int kRaalLength = 3;

    // "Zapsat": the code cut to its length, then as AddressBook.
    int save(const AddressRow& values) override;
};
