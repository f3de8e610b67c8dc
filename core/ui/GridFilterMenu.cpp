#include "core/ui/GridFilterMenu.h"

#include "common/Dialogs.h"
#include "common/Refusal.h"
#include "common/ui/Guard.h"

#include <QAction>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>

namespace {

constexpr std::array<RowCondition::Op, 7> filterOps{
    RowCondition::Op::Eq, RowCondition::Op::Ne, RowCondition::Op::Gt,  RowCondition::Op::Ge,
    RowCondition::Op::Lt, RowCondition::Op::Le, RowCondition::Op::Like};

std::optional<QString> inputBox(QWidget* parent, const QString& label, const QString& initial) {
    bool ok = false;
    const QString text =
        QInputDialog::getText(parent, QStringLiteral("Filtr"), label, QLineEdit::Normal, initial, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

// Leaves the quiet state however the search ends.
struct QuietScope {
    GridFilterHost& host;
    explicit QuietScope(GridFilterHost& h) : host(h) { host.setQuiet(true); }
    ~QuietScope() { host.setQuiet(false); }
};

} // namespace

GridFilterMenu::GridFilterMenu(GridFilterSetup setup, GridFilterHost& host, Picker& picker, Dialogs& dialogs,
                               QObject* parent)
    : QObject(parent), setup_(std::move(setup)), host_(host), picker_(picker), dialogs_(dialogs),
      filter_(setup_.historyBase, setup_.columns), prompt_(inputBox) {
    menu_ = new QMenu(setup_.grid);
    menu_->setObjectName(QStringLiteral("PopupMenu1"));
    menu_->setAccessibleName(QStringLiteral("třídění a filtr"));
    auto item = [this](QMenu* m, const QString& name, const QString& text, std::function<void()> run) {
        QAction* a = m->addAction(text);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, [this, run] { guarded(dialogs_, run); });
        return a;
    };
    item(menu_, QStringLiteral("Setridit"), QStringLiteral("Setřídit podle sloupce"),
         [this] { sort(false); });
    item(menu_, QStringLiteral("SetriditSestupne"), QStringLiteral("Setřídit sestupně"),
         [this] { sort(true); });
    item(menu_, QStringLiteral("Vyhledat"), QStringLiteral("Vyhledat ve sloupci"),
         [this] { search(selectedColumn()); });
    if (setup_.filterCommands) {
        filterMenu_ = menu_->addMenu(QStringLiteral("Filtr"));
        filterMenu_->setObjectName(QStringLiteral("Filtr"));
        for (int i = 0; i < int(filterOps.size()); ++i)
            filterItems[i] =
                item(filterMenu_, QStringLiteral("Filtr%1").arg(i + 1),
                     GridFilter::operatorCaption(filterOps[i]), [this, i] { addCondition(filterOps[i]); });
        connect(filterMenu_, &QMenu::aboutToShow, this, &GridFilterMenu::captionFilterItems);
        item(menu_, QStringLiteral("ZobrazitFiltr"), QStringLiteral("zobrazit filtr"),
             [this] { showFilter(); });
        item(menu_, QStringLiteral("SmazatFiltr"), QStringLiteral("smazat celý filtr"),
             [this] { clearFilter(); });
        item(menu_, QStringLiteral("SmazatPosledni"), QStringLiteral("smazat poslední"),
             [this] { undoLast(); });
    }

    QList<QTableView*> grids{setup_.grid};
    grids += setup_.moreGrids;
    for (QTableView* g : grids) {
        g->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(g, &QWidget::customContextMenuRequested, this, [this, g](const QPoint& pos) {
            // A right click on a cell of the list makes it the selected cell.
            if (g == setup_.grid) {
                const QModelIndex at = g->indexAt(pos);
                if (at.isValid())
                    g->setCurrentIndex(at);
            }
            captionFilterItems();
            menu_->popup(g->viewport()->mapToGlobal(pos));
        });
    }
    connect(setup_.grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { guarded(dialogs_, [this, column] { search(column); }); });
}

int GridFilterMenu::selectedColumn() const {
    return setup_.grid->currentIndex().column();
}

void GridFilterMenu::captionFilterItems() {
    if (!filterMenu_)
        return;
    const QModelIndex cell = setup_.grid->currentIndex();
    const QString title = cell.isValid() ? host_.filterColumn(cell.column()).title : QString();
    const QString text = cell.isValid() ? cell.data(Qt::DisplayRole).toString() : QString();
    for (std::size_t i = 0; i < filterOps.size(); ++i)
        filterItems[i]->setText(GridFilter::itemCaption(title, filterOps[i], text));
    // "obsahuje" asks for the text; it is meant for text columns only.
    QAction* contains = filterItems.back();
    contains->setText(contains->text() + QStringLiteral("…"));
    contains->setEnabled(!cell.isValid() ||
                         host_.filterColumn(cell.column()).kind == FilterColumn::Kind::Text);
}

void GridFilterMenu::showState() {
    if (setup_.label) {
        setup_.label->setText(filter_.label());
        setup_.label->setVisible(filter_.labelShown());
    }
    if (setup_.topBar)
        setup_.topBar->setFixedHeight(filter_.labelShown() ? setup_.barHeightFiltered : setup_.barHeight);
}

void GridFilterMenu::sort(bool descending) {
    const int column = selectedColumn();
    if (column < 0)
        return;
    const FilterColumn c = host_.filterColumn(column);
    if (!c.field.isEmpty())
        host_.sortBy(c.field, descending);
}

void GridFilterMenu::search(int column) {
    if (column < 0)
        return;
    const FilterColumn c = host_.filterColumn(column);
    if (c.field.isEmpty())
        return;
    const int selected = selectedColumn();
    const QString title = host_.filterColumn(selected < 0 ? column : selected).title;
    QuietScope quiet(host_);
    const QString id = picker_.pick(
        {setup_.pickMode, QStringLiteral("    vyhledat v ") + title, c.field, host_.searchCondition()});
    if (!id.isEmpty())
        host_.moveToId(id);
}

void GridFilterMenu::addCondition(RowCondition::Op op) {
    const QModelIndex cell = setup_.grid->currentIndex();
    if (!cell.isValid())
        return;
    const FilterColumn c = host_.filterColumn(cell.column());
    QString text = cell.data(Qt::DisplayRole).toString();
    if (op == RowCondition::Op::Like) {
        const std::optional<QString> typed =
            prompt_(setup_.grid, c.title.trimmed() + QStringLiteral(" obsahuje:"), text);
        if (!typed)
            return;
        text = *typed;
    }
    const Result<void> added = filter_.add(c, op, host_.currentValue(c.field), text);
    if (!added)
        throw Refusal(added.error());
    showState();
    host_.filterChanged(filter_.fragment());
}

void GridFilterMenu::showFilter() {
    dialogs_.showInfo(filter_.textFiltr(), QStringLiteral("Filtr"));
}

void GridFilterMenu::clearFilter() {
    filter_.clear();
    showState();
    host_.filterChanged(filter_.fragment());
}

void GridFilterMenu::undoLast() {
    QString message;
    filter_.undoLast(&message);
    showState();
    if (!message.isEmpty())
        dialogs_.showError(message, QStringLiteral("Filtr"));
    host_.filterChanged(filter_.fragment());
}
