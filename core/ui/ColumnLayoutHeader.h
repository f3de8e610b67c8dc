#pragma once
#include "core/ColumnLayout.h"

class QHeaderView;

// A grid header's column arrangement, taken from it and put back into it.
namespace ColumnLayout {

// The arrangement of a header whose logical columns carry the given fields.
QList<Column> fromHeader(const QHeaderView& header, const QList<Column>& designed);
// Puts the saved columns into the header in their order; fields it does not know are skipped.
void apply(QHeaderView& header, const QList<Column>& designed, const QList<Column>& saved);

} // namespace ColumnLayout
