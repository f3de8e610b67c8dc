#pragma once

#include <QString>

// The number of insolvency debtors shown on an ISIR search page, as the page shows
// it; empty when the page does not hold the result table's marker.
QString insolvencyCount(const QString& page);
