#pragma once
#include "partners/AddressBook.h"
#include "partners/Vies.h"

#include <optional>

// The carrier address book "Číselník dopravců" (table dopravce) without widgets.
class CarrierBook : public AddressBook {
public:
    explicit CarrierBook(Session& session);

    static AddressTable::Spec spec();
    // The carrier's code takes at most this many characters, as the edit field lets them be typed.
    static constexpr int kRaalLength = 3;

    // "Zapsat": the code cut to its length, the DIČ written without blanks in capitals (refused
    // with a Czech message unless it is a Czech one, "CZ" and 8 to 10 digits, or one of another EU
    // state with its prefix), then as AddressBook. A DIČ of another EU state is then checked with
    // VIES (the row is written whatever VIES answers): see viesCheck().
    int save(const AddressRow& values) override;

    // The VIES check of the last save: nothing when the DIČ was none of another EU state,
    // else VIES's answer or why there is none.
    struct ViesCheck {
        QString dic;
        Result<ViesAnswer> answer = Result<ViesAnswer>::fail({});
        QString typedAddress;
        // What VIES gives as "name, address", cut to the column (90 characters); empty when it
        // gives neither or the number is not valid.
        QString offeredAddress() const;
    };
    const std::optional<ViesCheck>& viesCheck() const { return vies_; }
    // Takes the offered name and address into the carrier's ADRESA.
    void takeViesAddress(int id);

private:
    std::optional<ViesCheck> vies_;
};
