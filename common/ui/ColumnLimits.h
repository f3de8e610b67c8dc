#pragma once
#include <QList>
#include <QPair>
#include <QString>

class Db;
class QLineEdit;

// Each line edit takes no more characters than its column of the table holds (ColumnLengths); a
// field whose column has no length, or whose own limit is shorter, keeps its own limit.
void limitToColumns(Db& db, const QString& table, const QList<QPair<QLineEdit*, QString>>& fields);
