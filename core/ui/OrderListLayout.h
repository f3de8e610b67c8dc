#pragma once
#include <QString>

class QTableView;

// The main window's order grid keeps its column arrangement in dorva.slo beside the program.
namespace OrderListLayout {

QString file(const QString& programFolder);
// Writes the grid's arrangement; false when the file cannot be written.
bool save(const QTableView& grid, const QString& programFolder);
// Puts a saved arrangement into the grid; without one the grid stays as designed.
void load(QTableView& grid, const QString& programFolder);
// Deletes the saved arrangements of every grid of the program (dorva.slo, saldo.slo, saldop.slo).
void removeAll(const QString& programFolder);

} // namespace OrderListLayout
