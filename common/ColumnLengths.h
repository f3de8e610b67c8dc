#pragma once
#include <QHash>
#include <QString>

class Db;

// How many characters each text column of a table holds, as the database's schema says
// (information_schema), read once per database and table for the program's run. Windows limit
// their fields with it, so that a column's width is written only in the schema.
namespace ColumnLengths {

// The text columns of the table by their names in upper case; a table that cannot be read gives
// an empty list (and is asked again next time).
QHash<QString, int> ofTable(Db& db, const QString& table);
// One column's length; 0 when it is no text column or not known.
int of(Db& db, const QString& table, const QString& column);
// Forgets what was read (tests that change the schema).
void forget();

} // namespace ColumnLengths
