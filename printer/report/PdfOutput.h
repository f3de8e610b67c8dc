#pragma once
#include "printer/report/Report.h"

class QIODevice;

namespace ReportLayout {

// Paints the report as PDF into `out`, which is open for writing, and appends an incremental
// update with the document information (author, subject) that QPdfWriter has no setters for.
// Returns the number of pages.
int writePdfTo(const PreparedReport& report, QIODevice* out);

// The two steps of writePdfTo: the pages as QPdfWriter writes them, then the update with the
// document information, appended at the end of `out` (a buffer or a file open for reading too).
int paintPdf(const PreparedReport& report, QIODevice* out);
void appendInformation(const PreparedReport& report, QIODevice* out);

} // namespace ReportLayout
