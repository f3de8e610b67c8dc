#pragma once
#include <QSqlQuery>
#include <QString>

class Db;

// The main window's queries beside the list itself: the stops of the current order for the
// detail grids, and the keep-alive that stops an idle connection from being dropped.
namespace OrderStops {

// PORADI, N_MISTO of the order's loading places in their order.
QSqlQuery loading(Db& db, const QString& cisloc);
// PORADI, V_MISTO, PCR of the order's unloading places in their order.
QSqlQuery unloading(Db& db, const QString& cisloc);
// A cheap statement on the connection.
void keepAlive(Db& db);

} // namespace OrderStops
