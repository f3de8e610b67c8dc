#pragma once
#include <QList>

class QTableView;

// Widens the given columns of a grid so that no amount among the rows that fit on the screen
// is cut off; a column already wide enough keeps its width.
void widenToAmounts(QTableView& grid, const QList<int>& columns);
