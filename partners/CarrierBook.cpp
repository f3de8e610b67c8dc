#include "partners/CarrierBook.h"

CarrierBook::CarrierBook(Session& session) : AddressBook(session, spec()) {}

AddressTable::Spec CarrierBook::spec() {
    return {QStringLiteral("dopravce"),
            {QStringLiteral("RAAL"), QStringLiteral("ADRESA"), QStringLiteral("TELEFON"),
             QStringLiteral("EMAIL"), QStringLiteral("UCET"), QStringLiteral("IBAN"), QStringLiteral("BIC")},
            {},
            QStringLiteral("D_id"),
            QStringLiteral("D_EMAIL")};
}

int CarrierBook::save(const AddressRow& values) {
    AddressRow row = values;
    row.insert(QStringLiteral("RAAL"), row.value(QStringLiteral("RAAL")).left(kRaalLength));
    return AddressBook::save(row);
}
