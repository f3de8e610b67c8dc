#pragma once
#include "core/Overview.h"

#include <QString>

#include <functional>

class QChart;
class QTableWidget;

// The overview's four charts and their tables, drawn from the sums of an Overview. Each bar,
// point and slice shows its amount on hover; `clicked` gets the index of the month, bucket or
// carrier of a bar that was clicked.
namespace OverviewCharts {

using Clicked = std::function<void(int index)>;

// `previousClicked`: a point of the line of the year before.
void profit(QChart& chart, QTableWidget& table, const Overview& o, const Clicked& clicked,
            const Clicked& previousClicked);
void payers(QChart& chart, QTableWidget& table, const Overview& o);
void ageing(QChart& chart, QTableWidget& table, const Overview& o, const Clicked& clicked);
void payables(QChart& chart, QTableWidget& table, const Overview& o, const Clicked& clicked);

// "300,50 CZK"
QString czk(const Money& m);

} // namespace OverviewCharts
