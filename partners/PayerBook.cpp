#include "partners/PayerBook.h"

PayerAddressBook::PayerAddressBook(Session& session, PayerRequest request, int payerId)
    : AddressBook(session, spec()), request_(request), payerId_(payerId) {}

AddressTable::Spec PayerAddressBook::spec() {
    return {QStringLiteral("platce"),
            {QStringLiteral("ICO"), QStringLiteral("DIC"), QStringLiteral("ADR1"), QStringLiteral("ADR2"),
             QStringLiteral("ADR3"), QStringLiteral("ADRPSC"), QStringLiteral("ADR5"), QStringLiteral("DNI"),
             QStringLiteral("ADRESA"), QStringLiteral("EMAIL"), QStringLiteral("EMAIL2"),
             QStringLiteral("EMAIL3"), QStringLiteral("EMAIL4"), QStringLiteral("TELEFON")},
            {QStringLiteral("DNI")},
            QStringLiteral("P_id"),
            QStringLiteral("P_EMAIL")};
}

int PayerAddressBook::start() {
    load();
    if (request_ == PayerRequest::Add) {
        beginAdd();
        return rows().size();
    }
    if (request_ == PayerRequest::Correct) {
        const int row = rowOf(payerId_);
        if (beginCorrect(row))
            return row;
    }
    return -1;
}

int PayerAddressBook::save(const AddressRow& values) {
    const int id = AddressBook::save(values);
    if (request_ != PayerRequest::Browse)
        answer_ = id;
    return id;
}

void PayerAddressBook::cancel() {
    AddressBook::cancel();
    request_ = PayerRequest::Browse;
}

QString PayerAddressBook::longAddress(const QString& adr1, const QString& adr2) {
    return adr1 + QStringLiteral(", ") + adr2;
}
