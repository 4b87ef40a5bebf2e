#pragma once

#include "core/storage_stats.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

class AppContext;

// The texts of the report tables, shared by the day and the week report.
namespace report_text {

// Fixed point with one digit after the point ("3.5", "0.0"), and the nearest
// integer ("62"): the exact binary value rounded, halves to the even
// neighbour (0.25 -> "0.2", 62.5 -> "62"), with a point whatever the locale.
QString one_decimal(double value);
QString no_decimals(double value);
// Whole hours and the whole minutes of the rest: "2ч 5м", "0ч 0м".
QString duration_text(std::int64_t seconds);
// A text from the data (titles, names) made safe inside HTML.
QString escaped(const QString &text);
// A report's preview page as Qt's text layout can draw it. It lays a div
// out as a block as wide as its cell and ignores its height and width, so
// each category's share bar would fill its cell whatever the share: each
// bar becomes a one-row table of the share and the rest. And a cell with a
// style of its own loses the style sheet's line under it: the data tables'
// header and row cells get their line in their own style. For the preview's
// page only: the saved HTML keeps what a browser draws.
QString page_for_text_layout(const QString &html);

} // namespace report_text

// The body rows of the report tables: each call answers a run of `tr`
// elements (or one empty-state row) for a table whose header the caller
// writes. Every name from the data is escaped. Keeps no state; GUI thread.
class ReportRows
{
public:
    explicit ReportRows(AppContext &context) : context_(context) {}

    // One row per task, in the given order: title, project and estimate lines,
    // status, time spent.
    QString _task_rows_html(const std::vector<TaskStatsRow> &task_stats) const;
    // One row per project, most seconds first (ties in the given order).
    QString _proj_rows_html(const PeriodStats &stats) const;
    // One row per category, most seconds first, with its share of `total_h`
    // hours (never divided by less than 0.01 h) as a bar and a figure; the bar
    // is green for a productive category. No rows for no categories.
    QString _cat_rows_html(const PeriodStats &stats, double total_h) const;
    // The first 20 applications by their shown names.
    QString _app_rows_html(const PeriodStats &stats) const;
    // The category limits exceeded on `date_str` ("%Y-%m-%d"), in the order
    // of the `category_limits` setting.
    QString _violations_rows_html(const PeriodStats &stats, const QString &date_str) const;
    // The limits exceeded on each day of the period, days in ascending order
    // and within a day the category used last first, every session counted:
    // three cells a row (date, category, minutes over).
    QString _weekly_violations_html(const QString &start_str, const QString &end_str) const;
    // The same from the period's per-date category sums, as storage answers
    // them (get_daily_category_totals).
    QString _weekly_violations_html(const std::vector<DailyCategoryTotal> &daily_cat) const;
    // The categories the `category_limits` setting holds a record for; none
    // when it holds no limits at all.
    std::optional<QStringList> limited_categories() const;

private:
    AppContext &context_;
};
