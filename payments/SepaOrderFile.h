#pragma once
#include "common/Db.h"
#include "common/Result.h"
#include "payments/SepaWriter.h"

#include <QString>

// The SEPA file of a stored payment-order batch in EUR: the message named with the batch
// (saldo_prikaz_sepa), its payments with a positive amount in id order, the firm's EUR account
// (the EUR row of faktbu), written as <message id>.xml into the bank folder.
class SepaOrderFile {
public:
    explicit SepaOrderFile(Db& db) : db_(db) {}

    // Whether batch n was stored in EUR, with a SEPA message.
    bool isSepaBatch(int n);
    // The order as the file carries it; refused with a Czech message when the batch has no
    // SEPA message or no EUR account is set.
    Result<SepaOrder> order(int n, const QString& firmName);

    // Writes the file under a temporary name in `bankFolder` and renames it when complete (nothing
    // half-written is ever left under the file's name), then records the file with the batch.
    // Written again, it is the same file under the same name. Returns the file's path, or a Czech
    // message saying why nothing was written; database errors throw DbError.
    Result<QString> write(int n, const QString& bankFolder, const QString& firmName);

    static QString fileName(int n) { return SepaWriter::msgId(n) + QStringLiteral(".xml"); }

private:
    Db& db_;
};
