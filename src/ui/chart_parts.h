#pragma once

#include "core/storage_stats.h"

#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QChartView;
class QColor;
class QVBoxLayout;
class QWidget;
struct ColorTable;
struct CurrentStats;

// The category seconds the analytics charts draw, in the order the statistics
// list them: a period's stats from storage (by total, largest first) or
// today's current stats from the engine (in the order the categories first
// got time).
struct CategorySeconds
{
    std::vector<std::pair<QString, double>> items;

    static CategorySeconds of(const PeriodStats &stats);
    static CategorySeconds of(const CurrentStats &stats);
};

// The look of a chart: the page's colour table and whether it is the dark one
// (the chart theme, and with it the slice colours, follow it).
struct ChartLook
{
    const ColorTable &colors;
    bool dark = true;
};

// What the chart module (src/ui/charts/, Qt Charts) does for the rest of the
// window: the only way into it, so that nothing else needs Qt Charts and the
// program loads it when a chart is first wanted (ChartModule). The views it
// makes are Qt chart views; their users hold them as `QChartView *` without
// calling them. GUI thread.
class ChartParts
{
public:
    virtual ~ChartParts() = default;

    // A page's chart view, appended to `column`: named `object_name`,
    // antialiased, frameless, on no brush of its own, keeping its last
    // picture over `ground` (the card's colour), showing no chart yet.
    virtual QChartView *add_view(QVBoxLayout &column, const QString &object_name, const QColor &ground) = 0;
    // The colour under `view` (a view of add_view) changed.
    virtual void set_ground(QChartView &view, const QColor &ground) = 0;
    // Shows in `view` the pie of `stats` (a click on a slice calls `on_click`
    // with its category, once per click), or the seven days' bars. The chart
    // shown before goes once control returns to the event loop, since a slice
    // of it may be emitting this very click.
    virtual void show_category_pie(QChartView &view, const CategorySeconds &stats, const ChartLook &look,
                                   const std::function<void(const QString &)> &on_click) = 0;
    virtual void show_week_bars(QChartView &view, const std::vector<WeeklyTrendEntry> &week,
                                const ChartLook &look) = 0;

    // A report's chart, 1200 x 600 on white, in a view of its own ready to be
    // grabbed: "pie", the ten largest categories of `stats`, or "bar", the
    // productive and other hours of `week` in the bar colours of `colors`;
    // any other kind shows the title alone.
    virtual std::unique_ptr<QWidget> report_chart(const PeriodStats &stats, const QString &chart_type,
                                                  const std::vector<WeeklyTrendEntry> &week,
                                                  const ColorTable &colors) = 0;
};
