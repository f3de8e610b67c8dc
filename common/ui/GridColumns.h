#pragma once
#include <QHash>
#include <QString>

class QTableView;

// Columns sized to what they show on the first screen: each visible column as wide as its
// title and the rows that fit, up to a limit for long texts, which then end in "…" on their one
// line and show whole in a tooltip. Hidden columns are left alone.
namespace GridColumns {

inline constexpr int kWidestText = 320;

// Sizes every visible column; `widest` limits a column by its field (the model's header text
// under Qt::UserRole, else its title), `kWidestText` the others.
void fitToContents(QTableView& grid, const QHash<QString, int>& widest = {});

// Cells whose text is cut show it whole in a tooltip (installed by fitToContents as well).
void showCutTextInTooltip(QTableView& grid);

} // namespace GridColumns
