#pragma once

#include "core/storage_stats.h"

#include <QString>

#include <vector>

class QChart;
struct ColorTable;

// The size a report's chart is drawn at.
inline constexpr int REPORT_CHART_WIDTH = 1200;
inline constexpr int REPORT_CHART_HEIGHT = 600;

// A report's chart on white, titled "Распределение времени по категориям":
// "pie", the ten largest categories of `stats` (labels only on slices of at
// least 4 % of all categories' time), or "bar", the productive and other
// hours of `week`, the bars coloured by `colors`, the axes' labels dark, as
// the chart is white in either look. Any other kind shows the title alone.
// The caller owns the chart.
QChart *build_report_chart(const PeriodStats &stats, const QString &chart_type,
                           const std::vector<WeeklyTrendEntry> &week, const ColorTable &colors);
