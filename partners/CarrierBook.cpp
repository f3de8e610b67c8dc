#include "partners/CarrierBook.h"

#include "common/Refusal.h"
#include "core/Session.h"
#include "partners/VatRegister.h"

namespace {
constexpr int kAddressLength = 90; // dopravce.ADRESA
}

CarrierBook::CarrierBook(Session& session) : AddressBook(session, spec()) {}

AddressTable::Spec CarrierBook::spec() {
    return {QStringLiteral("dopravce"),
            {QStringLiteral("RAAL"), QStringLiteral("ADRESA"), QStringLiteral("TELEFON"),
             QStringLiteral("EMAIL"), QStringLiteral("UCET"), QStringLiteral("IBAN"), QStringLiteral("BIC"),
             QStringLiteral("DIC")},
            {},
            QStringLiteral("D_id"),
            QStringLiteral("D_EMAIL")};
}

int CarrierBook::save(const AddressRow& values) {
    AddressRow row = values;
    row.insert(QStringLiteral("RAAL"), row.value(QStringLiteral("RAAL")).left(kRaalLength));
    const QString typed = row.value(QStringLiteral("DIC")).trimmed();
    const std::optional<EuVatNumber> eu = parseEuVatNumber(typed);
    QString dic = normalizedCzechDic(typed);
    if (eu)
        dic = eu->text();
    if (!typed.isEmpty() && dic.isEmpty())
        throw Refusal(
            QStringLiteral("DIČ „%1“ nemá platný tvar: české DIČ je CZ a 8 až 10 číslic, DIČ jiného "
                           "státu EU začíná jeho předponou (např. DE123456789).")
                .arg(typed.left(20)));
    row.insert(QStringLiteral("DIC"), dic);
    const int id = AddressBook::save(row);
    vies_.reset();
    if (eu) {
        ViesCheck check{dic, Result<ViesAnswer>::fail({}), row.value(QStringLiteral("ADRESA"))};
        const Result<VatServiceSettings> settings =
            VatServiceSettings::fromIni(session_.programFolder, QStringLiteral("VIES"));
        check.answer = settings ? askVies(*settings, *eu) : Result<ViesAnswer>::fail(settings.error());
        vies_ = check;
    }
    return id;
}

QString CarrierBook::ViesCheck::offeredAddress() const {
    if (!answer || !answer->valid)
        return {};
    QStringList parts;
    if (!answer->name.isEmpty())
        parts << answer->name;
    if (!answer->address.isEmpty())
        parts << answer->address;
    return parts.join(QStringLiteral(", ")).left(kAddressLength);
}

void CarrierBook::takeViesAddress(int id) {
    if (!vies_)
        return;
    const QString offered = vies_->offeredAddress();
    const int row = rowOf(id);
    if (offered.isEmpty() || row < 0)
        return;
    AddressRow values = rows().at(row);
    values.insert(QStringLiteral("ADRESA"), offered);
    table_.save(values);
    load();
}
