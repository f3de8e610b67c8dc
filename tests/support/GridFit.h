#pragma once
#include <QAbstractItemDelegate>
#include <QHeaderView>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>

// Whether a grid's column shows its title and the texts of its rows whole.
inline bool columnShowsWhole(const QTableView& grid, int column) {
    const QAbstractItemModel* m = grid.model();
    int needed = grid.horizontalHeader()->sectionSizeHint(column);
    for (int r = 0; r < m->rowCount(); ++r)
        needed = std::max(needed,
                          grid.itemDelegate()->sizeHint(QStyleOptionViewItem(), m->index(r, column)).width());
    return grid.columnWidth(column) >= needed;
}

// Every shown column of the grid, or those named by title, shows its texts whole.
#define QVERIFY_COLUMNS_WHOLE(grid, ...)                                                                     \
    do {                                                                                                     \
        const QStringList only_{__VA_ARGS__};                                                                \
        for (int c_ = 0; c_ < (grid).model()->columnCount(); ++c_) {                                         \
            const QString title_ = (grid).model()->headerData(c_, Qt::Horizontal).toString();                \
            if (!(grid).isColumnHidden(c_) && (only_.isEmpty() || only_.contains(title_)))                   \
                QVERIFY2(columnShowsWhole((grid), c_), qPrintable(title_ + QStringLiteral(" is cut")));      \
        }                                                                                                    \
    } while (false)
