#pragma once

#include "core/storage_stats.h"
#include "core/timeline_entry.h"
#include "utils/local_time.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class AppContext;
class StatsStore;

// The report of the last seven days, today included: the week's figures in
// cards, each day's timelines, and the tables of tasks, projects,
// categories, applications and the category limits exceeded, as one HTML
// document shown in the report preview and saved from it as HTML or as a
// detailed PDF. The week's queries run in the background; the pictures and
// the preview are made on the GUI thread once they are in. Built anew each
// time it is asked for; nothing is kept between reports.
class WeekReport
{
public:
    explicit WeekReport(AppContext &context) : context_(context) {}

    // The week of a report opened at `end_date`: that day and the six before.
    struct Period
    {
        LocalDateTime start_date; // end_date less six days, at the same time of day
        LocalDateTime end_date;
        QString start_str; // "%Y-%m-%d"
        QString end_str;
    };
    static Period period_ending(const LocalDateTime &end_date);

    // The timeline entries of the seven days, oldest first.
    using WeekDays = std::array<std::vector<TimelineEntry>, 7>;

    // What the week's queries read.
    struct Data
    {
        Period period;
        PeriodStats stats;
        AdvancedMetrics adv;
        std::vector<TaskStatsRow> task_stats;
        WeekDays days;
        // Per date and category with a limit, every session counted; none
        // when no limit is set.
        std::vector<DailyCategoryTotal> daily_cat;
    };

    // The figures the cards show and the PDF receives.
    struct Figures
    {
        double prod_h = 0, unprod_h = 0, total_h = 0; // hours with their fraction
        double eff = 0;                               // per cent
        double dw_h = 0;
        std::int64_t switches = 0;
        std::int64_t avg_focus_m = 0; // whole minutes
    };
    static Figures figures_of(const PeriodStats &stats, const AdvancedMetrics &adv);

    // What one report was built from, kept while its preview is open.
    struct Content
    {
        Data data;
        Figures figures;
        QString html;
    };

    // Writes out storage's buffered sessions (the running one stays out),
    // reads the week of the clock's now in the background and, once it is
    // in, builds the report and shows its preview. A click while a report
    // is being made adds nothing.
    void show_weekly_report();

    // The week's queries, on any thread: the figures, the tasks, each day's
    // journal (each read bounded as one journal read is) and the per-date
    // sums of the `limited` categories.
    static Data read(StatsStore *stats, const Period &period, const QStringList &deep_categories,
                     const QStringList &deep_projects, const std::optional<QStringList> &limited);
    // Each day's timeline entries, from its own journal read.
    static WeekDays read_days(StatsStore *stats, const LocalDateTime &start_date);

    // The report of the clock's now, read on the calling thread (the
    // buffered sessions written out first); no preview.
    Content build() const;
    // The pictures and the document of what was read. GUI thread.
    Content build_from(Data data) const;

    // The seven day blocks: each day's name and date beside its activity
    // picture (and its project and task pictures, when they have rows), or
    // "Нет активности". A day drawn before by this report with the very same
    // entries (the PDF of an open preview) keeps its pictures.
    QString weekly_timelines_html(const WeekDays &days, const LocalDateTime &start_date) const;

    // The detailed report of the week as an A4 PDF at `filepath`: the
    // document of _weekly_pdf_html printed, then the log line and "Успех", or
    // a warning naming the path when the file could not be written.
    void _save_weekly_pdf(const QString &filepath, const LocalDateTime &start_date, const LocalDateTime &end_date,
                          const QString &start_str, const QString &end_str, const PeriodStats &stats,
                          const AdvancedMetrics &adv, const std::vector<TaskStatsRow> &task_stats, double prod_h,
                          double unprod_h, double total_h, double eff, double dw_h, std::int64_t switches,
                          std::int64_t avg_focus_m) const;
    // The PDF's own document: the figures with the trend against the week
    // before, the focus grade, the day timelines, the daily table of the
    // week with its bar chart and the category pie, and the tables. Reads the
    // week before's figures, the days' sessions and the week's daily trend.
    QString _weekly_pdf_html(const LocalDateTime &start_date, const LocalDateTime &end_date, const QString &start_str,
                             const QString &end_str, const PeriodStats &stats, const AdvancedMetrics &adv,
                             const std::vector<TaskStatsRow> &task_stats, double prod_h, double unprod_h,
                             double total_h, double eff, double dw_h, std::int64_t switches,
                             std::int64_t avg_focus_m) const;

private:
    // What the week's queries are asked, as things stand now (the buffered
    // sessions written out first).
    struct Query
    {
        StatsStore *stats = nullptr;
        Period period;
        QStringList deep_categories, deep_projects;
        std::optional<QStringList> limited;
    };
    Query query_now() const;
    void run_preview(const Content &content) const;

    // A day's three pictures (empty texts for none), with what they show.
    struct DrawnDay
    {
        std::vector<TimelineEntry> entries;
        QString strip, projects, tasks;
    };
    const DrawnDay &drawn(const std::vector<TimelineEntry> &entries) const;

    AppContext &context_;
    mutable std::vector<DrawnDay> drawn_; // this report's days, while it lives
};
