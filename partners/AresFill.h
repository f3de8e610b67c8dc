#pragma once
#include "partners/AddressTable.h"

#include <QStringList>

struct Session;

// "Ares" of the payer address book: the register's answer for an IČO, from the lookup tool
// mi_ravo and its answer file karesor.txt, put into the edited payer row (not saved).
namespace AresFill {

// The fields the answer fills: DIC, ADR1, ADR2, ADR3, ADRPSC, ADR5 from the lines 2 to 9 of the
// answer file. A name over 50 characters goes on into ADR2; the street is followed by a blank and
// the house number and by "/" and the orientation number, each when there is one.
AddressRow fieldsFromLines(const QStringList& lines);

// Deletes kares.txt and karesor.txt in the program folder, runs mi_ravo with the IČO and waits
// for it, and reads the answer. Refusal "Není komunikace s ARES. " when the tool cannot be
// started or leaves no complete answer file.
AddressRow lookUp(Session& session, const QString& ico);

// The fields replace those of the row, empty ones too; the others stay.
void apply(AddressRow& row, const AddressRow& fields);

inline const QString kNoAnswer = QStringLiteral("Není komunikace s ARES. ");

} // namespace AresFill
