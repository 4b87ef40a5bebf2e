#pragma once

#include "core/storage_stats.h"

#include <QString>

#include <cstdint>
#include <vector>

class AppContext;

// Today's report: the day's figures, time per task, project, category and
// application and the category limits exceeded, as one HTML document shown
// in the report preview and saved from it as HTML or as a detailed PDF.
// Built anew each time it is asked for; nothing is kept between reports.
// GUI thread.
class DayReport
{
public:
    explicit DayReport(AppContext &context) : context_(context) {}

    // What one report was built from, kept while its preview is open.
    struct Content
    {
        QString today; // "%Y-%m-%d"
        PeriodStats stats;
        AdvancedMetrics adv;
        std::vector<TaskStatsRow> task_stats;
        QString html;
    };

    // Builds the report of the clock's today and shows its preview; returns
    // once the preview is closed.
    void show_day_report();
    // Writes out storage's buffered sessions (the running one stays out),
    // reads the day's figures, tasks and the deep-work settings as they are
    // now, and builds the document.
    Content build() const;

    // The preview's document from the day's records and figures (hours as
    // fractions, `eff` in per cent, `avg_focus_m` in whole minutes).
    QString _build_day_html(const QString &today, const PeriodStats &stats, double prod_h, double unprod_h,
                            double total_h, double eff, double dw_h, std::int64_t switches, std::int64_t avg_focus_m,
                            const std::vector<TaskStatsRow> &task_stats) const;

    // The detailed report of `date_str` as an A4 PDF at `filepath`: the
    // document of _pdf_html printed, then the log line and "Успех", or a
    // warning naming the path when the file could not be written.
    void _save_pdf(const QString &filepath, const QString &date_str, const PeriodStats &stats,
                   const AdvancedMetrics &adv, const std::vector<TaskStatsRow> &task_stats) const;
    // The PDF's own document: key figures with the trend against the day
    // before, the focus grade, the day's timelines and category pie, and the
    // tables. Reads that day's sessions and the previous day's figures.
    QString _pdf_html(const QString &date_str, const PeriodStats &stats, const AdvancedMetrics &adv,
                      const std::vector<TaskStatsRow> &task_stats) const;

private:
    AppContext &context_;
};
