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
    QHeaderView* header = grid.horizontalHeader();
    for (int c : columns) {
        int widest = 0;
        for (int r = 0; r < rows; ++r)
            widest = std::max(widest, fm.horizontalAdvance(model->index(r, c).data().toString()));
        header->resizeSection(c, std::max(header->sectionSize(c), widest + margin));
    }
}
