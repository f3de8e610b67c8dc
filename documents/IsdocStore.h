#pragma once
#include "common/DorvaIni.h"
#include "documents/IsdocInvoiceData.h"

#include <QString>

class Db;

// Reading an issued invoice from the database into its data for the file.

// The UUID of an invoice's file, derived from the firm (its IČO, else its name) and the invoice
// number: a name-based UUID (version 5), the same on every export and every workstation.
QString isdocUuid(const DorvaIni::FirmDetails& firm, const QString& cfakt);

// The invoice's data for the file. The UUID kept in fakt.ISDOC_UUID wins; an invoice without one
// gets isdocUuid, stored there on the first call. A database without that column still gets
// isdocUuid, so its files carry the same UUID before and after the column is added. Refusal when
// no invoice has that number.
class IsdocStore {
public:
    IsdocStore(Db& db, const DorvaIni::FirmDetails& firm) : db_(db), firm_(firm) {}
    IsdocInvoiceData load(const QString& cfakt);

private:
    QString uuidOf(const QString& cfakt);
    Db& db_;
    DorvaIni::FirmDetails firm_;
};
