#pragma once

class Db;

// Commands of the "Servis" menu that work on the database alone.
namespace ServiceCommands {

// "Odblokování dokladů": releases the claims of every workstation on every order.
void releaseAllClaims(Db& db);

} // namespace ServiceCommands
