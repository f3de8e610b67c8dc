#include "common/ui/ColumnLimits.h"

#include "common/ColumnLengths.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

namespace {

// The cell editors of a grid with the length of each view column's table column.
class LengthDelegate : public QStyledItemDelegate {
public:
    LengthDelegate(QList<int> lengths, QObject* parent)
        : QStyledItemDelegate(parent), lengths_(std::move(lengths)) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        const int n = lengths_.value(index.column(), 0);
        if (auto* line = qobject_cast<QLineEdit*>(editor); line && n > 0)
            line->setMaxLength(n);
        return editor;
    }

private:
    QList<int> lengths_;
};

} // namespace

void limitToColumns(Db& db, const QString& table, const QList<QPair<QLineEdit*, QString>>& fields) {
    const QHash<QString, int> lengths = ColumnLengths::ofTable(db, table);
    for (const auto& [edit, column] : fields) {
        const int n = lengths.value(column.toUpper(), 0);
        if (edit && n > 0)
            edit->setMaxLength(qMin(edit->maxLength(), n)); // a shorter rule of the window stays
    }
}

void limitToColumn(Db& db, const QString& table, QPlainTextEdit* edit, const QString& column) {
    const int n = ColumnLengths::of(db, table, column);
    if (!edit || n <= 0)
        return;
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, n] {
        if (edit->toPlainText().size() <= n)
            return;
        const QSignalBlocker block(edit);
        edit->setPlainText(edit->toPlainText().left(n));
        edit->moveCursor(QTextCursor::End);
    });
}

void limitGridToColumns(Db& db, const QString& table, QAbstractItemView* grid, const QStringList& columns) {
    const QHash<QString, int> lengths = ColumnLengths::ofTable(db, table);
    QList<int> byColumn;
    for (const QString& c : columns)
        byColumn.append(lengths.value(c.toUpper(), 0));
    grid->setItemDelegate(new LengthDelegate(byColumn, grid));
}
