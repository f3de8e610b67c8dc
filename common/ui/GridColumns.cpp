#include "common/ui/GridColumns.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolTip>

namespace {

// The grid's usual delegate, with a tooltip of the whole text where the cell cuts it.
class CutTextTips : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
        if (event->type() != QEvent::ToolTip || index.data(Qt::ToolTipRole).isValid())
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        const QString text = index.data(Qt::DisplayRole).toString();
        QStyleOptionViewItem oneLine = option;
        oneLine.features &= ~QStyleOptionViewItem::WrapText;
        oneLine.rect.setWidth(QWIDGETSIZE_MAX);
        if (!text.isEmpty() && sizeHint(oneLine, index).width() > option.rect.width()) {
            QToolTip::showText(event->globalPos(), text, view, option.rect);
            return true;
        }
        QToolTip::hideText();
        return true;
    }
};

} // namespace

namespace GridColumns {

void showCutTextInTooltip(QTableView& grid) {
    if (!dynamic_cast<CutTextTips*>(grid.itemDelegate()))
        grid.setItemDelegate(new CutTextTips(&grid));
}

void fitToContents(QTableView& grid, const QHash<QString, int>& widest) {
    showCutTextInTooltip(grid);
    // One line per row: a text too long for its column ends in "…" rather than wrapping.
    grid.setWordWrap(false);
    const QAbstractItemModel* model = grid.model();
    if (!model)
        return;
    for (int c = 0; c < model->columnCount(); ++c) {
        if (grid.isColumnHidden(c))
            continue;
        grid.resizeColumnToContents(c);
        QVariant field = model->headerData(c, Qt::Horizontal, Qt::UserRole);
        if (!field.isValid())
            field = model->headerData(c, Qt::Horizontal, Qt::DisplayRole);
        const int limit = widest.value(field.toString(), kWidestText);
        if (grid.columnWidth(c) > limit)
            grid.setColumnWidth(c, limit);
    }
}

} // namespace GridColumns
