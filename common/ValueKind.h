#pragma once
#include <QMetaType>

// What a column's values are, by the type the database driver reports for it: grids filter,
// reports format and amounts are read by this one answer. QMYSQL reports TINYINT as Char or
// UChar, so the character types count as integers.
enum class ValueKind { Integer, Decimal, Date, DateTime, Text };

ValueKind valueKindOf(QMetaType type);
