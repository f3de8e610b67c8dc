#pragma once
#include "common/Db.h"
#include "common/Money.h"
#include "common/Result.h"
#include "common/WorkingCopy.h"
#include "payments/GpcReader.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <functional>

// The fast filling of a statement's working table "vyp": the file parsed and its rows' text
// written on a thread of its own while the table is made anew (in the server's memory unless the
// statement is very long), the rows sent by LOAD DATA LOCAL from memory (multi-row statements
// where the client library or the server refuses), a long statement in two halves at once, the
// second on a connection of its own into a table of its own (see kSplitItems), and the credits
// matched to issued invoices by variable symbol.
class StatementLoader {
public:
    // The firm's rate of each foreign currency, for the rows' amounts in CZK.
    using Rates = QMap<QString, Money>;

    StatementLoader(Db& db, const WorkingCopy& tables);

    // Recreates the working table, then fills and matches it with the statement of bytes. The
    // statement is handed to check as soon as it is parsed: a failure of check (or of the parse)
    // is returned as it is, the working table left empty.
    Result<GpcStatement> load(const QByteArray& bytes, const Rates& rates,
                              const std::function<Result<void>(const GpcStatement&)>& check);
    // Makes the working table anew, or empties the one there, for about this many items (0: empty).
    void recreate(qsizetype items);

    // Whether load() may use LOAD DATA LOCAL (so by default).
    void setBulkLoad(bool on) { bulkLoad_ = on; }
    // Whether the last load() filled the working table by LOAD DATA LOCAL.
    bool loadedInBulk() const { return loadedInBulk_; }

private:
    // Whether the working table there is made as recreate() makes it, with room for the items.
    bool reusable(qsizetype items);

    Db& db_;
    const WorkingCopy& tables_;
    bool bulkLoad_ = true;
    bool loadedInBulk_ = false;
};
