#pragma once
#include <QString>

class Db;

// Commands of the "Servis" menu that work on the database alone.
namespace ServiceCommands {

// "Odblokování dokladů": releases the claims of every workstation on every order; returns how
// many orders were claimed.
int releaseAllClaims(Db& db);
// What the command tells the user: "Odblokovány 3 doklady." ("Žádný doklad nebyl zablokován.").
QString releasedText(int released);

} // namespace ServiceCommands
