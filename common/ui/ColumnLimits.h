#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class Db;
class QAbstractItemView;
class QLineEdit;
class QPlainTextEdit;

// Each line edit takes no more characters than its column of the table holds (ColumnLengths); a
// field whose column has no length, or whose own limit is shorter, keeps its own limit.
void limitToColumns(Db& db, const QString& table, const QList<QPair<QLineEdit*, QString>>& fields);
// The same for a text box: what is typed or pasted beyond the column's length is cut off.
void limitToColumn(Db& db, const QString& table, QPlainTextEdit* edit, const QString& column);
// The editors a grid opens in its cells: column c of the view edits `columns[c]` of the table.
void limitGridToColumns(Db& db, const QString& table, QAbstractItemView* grid, const QStringList& columns);
