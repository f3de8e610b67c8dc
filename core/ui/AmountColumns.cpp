#include "core/ui/AmountColumns.h"

#include <QHeaderView>
#include <QScreen>
#include <QStyle>
#include <QTableView>

#include <algorithm>

void widenToAmounts(QTableView& grid, const QList<int>& columns) {
    const QAbstractItemModel* model = grid.model();
    if (!model)
        return;
    // The rows of the first screen, counted on the whole screen: a window about to be maximised
    // is still at its first size when the list is first built.
    const int rowHeight = std::max(1, grid.verticalHeader()->defaultSectionSize());
    const QScreen* screen = grid.screen();
    const int screenRows = (screen ? screen->availableGeometry().height() : grid.height()) / rowHeight + 1;
    const int rows = std::min(model->rowCount(), screenRows);
    // The cell's text margins as the item delegate draws them, and the grid line.
    const int margin = 2 * (grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1) + 1;
    const QFontMetrics fm = grid.fontMetrics();
    // Row by row: a model over a query reads its rows one at a time.
    QList<int> widest(columns.size(), 0);
    for (int r = 0; r < rows; ++r)
        for (int i = 0; i < columns.size(); ++i)
            widest[i] =
                std::max(widest[i], fm.horizontalAdvance(model->index(r, columns[i]).data().toString()));
    QHeaderView* header = grid.horizontalHeader();
    for (int i = 0; i < columns.size(); ++i)
        header->resizeSection(columns[i], std::max(header->sectionSize(columns[i]), widest[i] + margin));
}
