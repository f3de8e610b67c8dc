#include "partners/AddressBook.h"

#include "core/Session.h"

AddressBook::AddressBook(Session& session, AddressTable::Spec spec)
    : session_(session), table_(session.db, std::move(spec)) {}

void AddressBook::load() {
    rows_ = table_.list();
}

int AddressBook::rowOf(int id) const {
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_[i].value(QStringLiteral("id")).toInt() == id)
            return i;
    return -1;
}

bool AddressBook::changed(const AddressRow& values) const {
    if (!editing_)
        return false;
    for (auto it = values.begin(); it != values.end(); ++it)
        if (it.value() != edited_.value(it.key()))
            return true;
    return false;
}

bool AddressBook::beginCorrect(int row) {
    if (row < 0 || row >= rows_.size())
        return false;
    edited_ = rows_[row];
    editing_ = true;
    return true;
}

void AddressBook::beginAdd() {
    edited_ = table_.newRow();
    editing_ = true;
}

int AddressBook::save(const AddressRow& values) {
    AddressRow row = values;
    row.insert(QStringLiteral("id"), edited_.value(QStringLiteral("id")));
    const int id = table_.save(row);
    editing_ = false;
    edited_.clear();
    load();
    return id;
}

void AddressBook::cancel() {
    editing_ = false;
    edited_.clear();
}

bool AddressBook::copyEmailToOrders(int id, const QString& email) {
    // A row not yet written has no orders; id 0 would reach every order without a partner.
    if (id <= 0)
        return false;
    if (session_.dialogs.askWithButtons(QStringLiteral("Upozornění"),
                                        QStringLiteral("přepsat e-mail ve všech objednávkách?"),
                                        MsgType::Warning, mbYesNo, {}) != mrYes)
        return false;
    table_.copyEmailToOrders(id, email);
    return true;
}
