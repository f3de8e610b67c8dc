#include "core/ServiceCommands.h"

#include "common/CzechPlural.h"
#include "common/Db.h"

#include <QSqlQuery>

namespace ServiceCommands {

int releaseAllClaims(Db& db) {
    // Only claimed rows are written, so the count is the documents released.
    return db.exec(QStringLiteral("UPDATE obj SET pcpracuje='' WHERE pcpracuje<>''")).numRowsAffected();
}

QString releasedText(int released) {
    if (released <= 0)
        return QStringLiteral("Žádný doklad nebyl zablokován.");
    return QStringLiteral("Odblokován") + czechPlural(released, {"", "y", "o"}) + u' ' +
           czechCount(released, {"doklad", "doklady", "dokladů"}) + u'.';
}

} // namespace ServiceCommands
