#include "core/OrderStops.h"

#include "common/Db.h"

namespace OrderStops {

QSqlQuery loading(Db& db, const QString& cisloc) {
    return db.select(QStringLiteral("SELECT PORADI, N_MISTO FROM obj_nakla WHERE cisloc=? ORDER BY poradi"),
                     {cisloc});
}

QSqlQuery unloading(Db& db, const QString& cisloc) {
    return db.select(
        QStringLiteral("SELECT PORADI, V_MISTO, PCR FROM obj_vykla WHERE cisloc=? ORDER BY poradi"),
        {cisloc});
}

void keepAlive(Db& db) {
    db.exec(QStringLiteral("select * from obj where id=1111"));
}

} // namespace OrderStops
