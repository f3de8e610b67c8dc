#pragma once
#include "printer/report/Report.h"

class QIODevice;

namespace ReportLayout {

// Paints the report as PDF into `out`, which is open for writing, and appends an incremental
// update with the document information (author, subject) that QPdfWriter has no setters for.
// Returns the number of pages.
int writePdfTo(const PreparedReport& report, QIODevice* out);

} // namespace ReportLayout
