#include "core/ServiceCommands.h"

#include "common/Db.h"

namespace ServiceCommands {

void releaseAllClaims(Db& db) {
    db.exec(QStringLiteral("UPDATE obj SET pcpracuje=''"));
}

} // namespace ServiceCommands
