#pragma once
#include <QList>
#include <QString>

// A grid's column arrangement kept in a layout file beside the program (dorva.slo, saldo.slo,
// ...): for every column in display order its field, title, alignments, width and visibility.
namespace ColumnLayout {

struct Column {
    QString field;
    QString title;
    int titleAlignment = 0;
    int alignment = 0;
    int width = 0;
    bool visible = true;
};

// Writes the columns; false when the file cannot be written.
bool save(const QString& path, const QList<Column>& columnsInDisplayOrder);
// Reads them back; empty when the file is missing or not a layout.
QList<Column> load(const QString& path);

} // namespace ColumnLayout
