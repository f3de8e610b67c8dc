#pragma once
#include "core/GridFilter.h"
#include "core/PickList.h"

#include <QList>
#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <optional>

class Dialogs;
class QAction;
class QLabel;
class QMenu;
class QTableView;
class QWidget;

// What a list window gives the grid filter, sort and search commands.
class GridFilterHost {
public:
    virtual ~GridFilterHost() = default;
    // A grid column (model column) as the filter sees it; an empty field: no command acts on it.
    virtual FilterColumn filterColumn(int column) const = 0;
    // The current row's value of a field, as read from the database.
    virtual QVariant currentValue(const QString& field) const = 0;
    // The filter changed: keep the fragment as the list's grid filter and rebuild the list.
    virtual void filterChanged(const RowCondition& fragment) = 0;
    // Sort by the field (descending or not) and rebuild the list.
    virtual void sortBy(const QString& field, bool descending) = 0;
    // The list's current selection condition (filtrTXT) for the column search; empty where the
    // search lists without condition (the payment orders' working table).
    virtual RowCondition searchCondition() const = 0;
    // The quiet state while a search runs; leaving it runs the current-row handler again.
    virtual void setQuiet(bool quiet) = 0;
    // Moves the list to the row whose key id the pick-list returned.
    virtual void moveToId(const QString& id) = 0;
};

// Where a list window keeps its filter: the grid, the top bar and the label, the history files
// and the pick-list mode of the column search. Each window gives only its own values.
struct GridFilterSetup {
    QTableView* grid = nullptr;   // the list; the commands act on its selected column
    QList<QTableView*> moreGrids; // further grids that open the same menu (detail grids)
    QWidget* topBar = nullptr;    // barHeight high, barHeightFiltered while a filter is shown
    int barHeight = 41;
    int barHeightFiltered = 66;
    QLabel* label = nullptr;              // "filtr: ..." under the top bar
    QString historyBase;                  // program folder + JakySLO ("…/dorva")
    std::function<QStringList()> columns; // the listed table's columns (history lines are checked)
    int pickMode = 11;                    // the pick-list mode of "Vyhledat ve sloupci"
    bool filterCommands = true;           // false: sort and search only
};

// The context menu of a list's grids with sort, search and the grid filter, and the search on a
// click on a column title: built once, used by the order list, the balances and the payment
// orders with their own GridFilterSetup and GridFilterHost.
class GridFilterMenu : public QObject {
    Q_OBJECT
public:
    GridFilterMenu(GridFilterSetup setup, GridFilterHost& host, Picker& picker, Dialogs& dialogs,
                   QObject* parent = nullptr);

    // Asks for the text of "obsahuje", starting with the cell's text; nullopt when cancelled.
    using TextPrompt =
        std::function<std::optional<QString>(QWidget* parent, const QString& label, const QString& initial)>;

    GridFilter& filter() { return filter_; }
    // Tests replace the input box of "obsahuje".
    void setTextPrompt(TextPrompt prompt) { prompt_ = std::move(prompt); }
    QMenu* menu() const { return menu_; }

    // The commands, each run in guarded() by the menu.
    void sort(bool descending);             // "Setřídit podle sloupce" / "Setřídit sestupně"
    void search(int column);                // "Vyhledat ve sloupci" / a click on a column title
    void addCondition(RowCondition::Op op); // an item of "Filtr" (UdelejFiltr); Like asks for the text
    void showFilter();                      // "zobrazit filtr"
    void clearFilter();                     // "smazat celý filtr"
    void undoLast();                        // "smazat poslední"

    // The items of "Filtr", in the order " = ", " <> ", " > ", " >= ", " < ", " <= ", "obsahuje".
    std::array<QAction*, 7> filterItems{};

private:
    void captionFilterItems();
    void showState();
    int selectedColumn() const;

    GridFilterSetup setup_;
    GridFilterHost& host_;
    Picker& picker_;
    Dialogs& dialogs_;
    GridFilter filter_;
    QMenu* menu_ = nullptr;
    QMenu* filterMenu_ = nullptr;
    TextPrompt prompt_;
};
