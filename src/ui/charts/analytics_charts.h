#pragma once

#include "core/storage_stats.h"
#include "ui/chart_parts.h"

#include <QString>

#include <functional>
#include <utility>
#include <vector>

class QChart;

// The pie of the ten largest categories above 60 s, titled
// "РАСПРЕДЕЛЕНИЕ ВРЕМЕНИ". Each slice is labelled with its category and its
// share of all categories' seconds (one decimal), the label shown from 4 %
// on; a click on a slice calls `on_click` with the slice's category, once per
// click. The caller owns the chart.
QChart *make_category_pie(const CategorySeconds &stats, const ChartLook &look,
                          const std::function<void(const QString &)> &on_click);

// Productive and other hours of the seven days (oldest left), stacked, titled
// "ДИНАМИКА ЗА 7 ДНЕЙ"; the hour axis runs from 0 to at least 4 hours and
// one whole hour above the busiest day. The caller owns the chart.
QChart *make_week_bars(const std::vector<WeeklyTrendEntry> &week, const ChartLook &look);

// The top of the hour axis for `week`: max(4, whole hours of the busiest day + 1).
int week_axis_top(const std::vector<WeeklyTrendEntry> &week);
