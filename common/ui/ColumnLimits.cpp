#include "common/ui/ColumnLimits.h"

#include "common/ColumnLengths.h"

#include <QLineEdit>

void limitToColumns(Db& db, const QString& table, const QList<QPair<QLineEdit*, QString>>& fields) {
    const QHash<QString, int> lengths = ColumnLengths::ofTable(db, table);
    for (const auto& [edit, column] : fields) {
        const int n = lengths.value(column.toUpper(), 0);
        if (edit && n > 0)
            edit->setMaxLength(qMin(edit->maxLength(), n)); // a shorter rule of the window stays
    }
}
