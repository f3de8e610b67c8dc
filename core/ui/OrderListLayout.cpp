#include "core/ui/OrderListLayout.h"

#include "core/OrderListModel.h"
#include "core/ui/ColumnLayoutHeader.h"

#include <QFile>
#include <QHeaderView>
#include <QTableView>

namespace OrderListLayout {

namespace {
QList<ColumnLayout::Column> designedColumns() {
    QList<ColumnLayout::Column> out;
    for (const auto& c : OrderListModel::gridColumns())
        out.append({c.field, c.title, int(c.titleAlignment), int(c.alignment), c.width, true});
    return out;
}
} // namespace

QString file(const QString& programFolder) {
    return programFolder + QStringLiteral("dorva.slo");
}

bool save(const QTableView& grid, const QString& programFolder) {
    return ColumnLayout::save(file(programFolder),
                              ColumnLayout::fromHeader(*grid.horizontalHeader(), designedColumns()));
}

void load(QTableView& grid, const QString& programFolder) {
    ColumnLayout::apply(*grid.horizontalHeader(), designedColumns(), ColumnLayout::load(file(programFolder)));
}

void removeAll(const QString& programFolder) {
    for (const char* f : {"dorva.slo", "saldo.slo", "saldop.slo"})
        QFile::remove(programFolder + QString::fromLatin1(f));
}

} // namespace OrderListLayout
