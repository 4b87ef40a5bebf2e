#pragma once

#include "core/storage_stats.h"
#include "core/timeline_entry.h"

#include <QString>

#include <vector>

class AppContext;
class QWidget;

// The pictures of the reports, drawn off screen and answered as the Base64
// text of a PNG file (standard alphabet, padded, no line breaks), ready for
// an `img` element's "data:image/png;base64," source. The empty text means
// there is no picture: the caller leaves the image and its heading out.
// Nothing is shown; each call builds its chart or widget afresh. GUI thread.
class ReportImages
{
public:
    explicit ReportImages(AppContext &context) : context_(context) {}

    // Whether the chart pictures are drawn at all (tests switch it off to see
    // the reports without charts; they are left out too when the chart
    // module cannot be loaded, see ChartModule).
    static inline bool CHARTS_AVAILABLE = true;

    // A 1200 x 600 chart on white (build_report_chart in the chart module):
    // "pie", the ten largest categories of `stats` (labels only on slices of
    // at least 4 % of all categories' time), or "bar", seven days' productive
    // and other hours: those of `trend` when given, else the last seven days'
    // from storage; the bars coloured by the look in force, the axes' labels
    // dark, as the chart is white in either look. Any other kind shows the
    // title alone. Empty without charts or without `stats`.
    QString _generate_chart_base64(const PeriodStats *stats, const QString &chart_type = QStringLiteral("pie"),
                                   const std::vector<WeeklyTrendEntry> *trend = nullptr) const;
    // The days a bar chart shows: `trend` when given, else the last seven
    // days from storage (none without storage).
    std::vector<WeeklyTrendEntry> _chart_week(const std::vector<WeeklyTrendEntry> *trend) const;
    // The 24-hour strip (1000 x 80) in its light palette; empty without entries.
    QString _generate_timeline_base64(const std::vector<TimelineEntry> &sessions) const;
    // One row per project (1000 wide, as high as the rows need); empty when no
    // entry has a project.
    QString _generate_project_timeline_base64(const std::vector<TimelineEntry> &sessions) const;
    // One row per task title; empty when no entry has a task title.
    QString _generate_task_timeline_base64(const std::vector<TimelineEntry> &sessions) const;

    // The PNG of `widget` as drawn now, on white and opaque, in Base64.
    static QString grab_base64(QWidget &widget);

private:
    AppContext &context_;
};
