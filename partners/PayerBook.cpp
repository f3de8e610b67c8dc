#include "partners/PayerBook.h"

PayerBook::PayerBook(Session& session, PayerRequest request, int payerId)
    : AddressBook(session, spec()), request_(request), payerId_(payerId) {}

AddressTable::Spec PayerBook::spec() {
    return {QStringLiteral("platce"),
            {QStringLiteral("ICO"), QStringLiteral("DIC"), QStringLiteral("ADR1"), QStringLiteral("ADR2"),
             QStringLiteral("ADR3"), QStringLiteral("ADRPSC"), QStringLiteral("ADR5"), QStringLiteral("DNI"),
             QStringLiteral("ADRESA"), QStringLiteral("EMAIL"), QStringLiteral("EMAIL2"),
             QStringLiteral("EMAIL3"), QStringLiteral("EMAIL4"), QStringLiteral("TELEFON")},
            {QStringLiteral("DNI")},
            QStringLiteral("P_id"),
            QStringLiteral("P_EMAIL")};
}

int PayerBook::start() {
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

int PayerBook::save(const AddressRow& values) {
    const int id = AddressBook::save(values);
    if (request_ != PayerRequest::Browse)
        answer_ = id;
    return id;
}

void PayerBook::cancel() {
    AddressBook::cancel();
    request_ = PayerRequest::Browse;
}

QString PayerBook::longAddress(const QString& adr1, const QString& adr2) {
    return adr1 + QStringLiteral(", ") + adr2;
}
