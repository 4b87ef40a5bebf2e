#pragma once

// The statements of the journal and the period statistics, in one place so
// that the benchmark can hand the very same text to the sqlite shell.
// Parameters: "?N" by number, "?" in order.

#include "core/stored_texts.h"

namespace stats_sql {

// ?1, ?2 the period; ?3 the row limit. The newest rows are chosen from the
// (date, save time) index alone; only they are read whole.
inline constexpr const char *kJournal =
    "SELECT a.id, a.date_str, a.time_str, a.app_name, a.window_title, a.duration, a.category, a.productive, "
    "a.confidence, a.classifier_type, a.project, a.task_hint, t.title AS task_title "
    "FROM activities a LEFT JOIN tasks t ON t.id = a.task_id "
    "WHERE a.id IN (SELECT id FROM activities WHERE date_str >= ?1 AND date_str <= ?2 "
    "ORDER BY timestamp DESC, id DESC LIMIT ?3) "
    "ORDER BY a.timestamp DESC, a.id DESC";

// The period's totals, categories, top applications and projects; each
// takes the first and the last date.
inline constexpr const char *kPeriodTotals =
    "SELECT SUM(CASE WHEN productive = '" TEMPOVIA_TEXT_YES "' THEN total_sec ELSE 0 END), "
    "SUM(CASE WHEN productive != '" TEMPOVIA_TEXT_YES "' THEN total_sec ELSE 0 END), SUM(total_sec) "
    "FROM stats_day_category WHERE date_str >= ? AND date_str <= ?";
inline constexpr const char *kPeriodCategories =
    "SELECT category, SUM(total_sec) AS total FROM stats_day_category "
    "WHERE date_str >= ? AND date_str <= ? AND category IS NOT NULL GROUP BY category ORDER BY total DESC";
inline constexpr const char *kPeriodApps =
    "SELECT app_name, SUM(total_sec) AS total FROM stats_day_app "
    "WHERE date_str >= ? AND date_str <= ? AND app_name IS NOT NULL GROUP BY app_name "
    "ORDER BY total DESC LIMIT 10";
inline constexpr const char *kPeriodProjects =
    "SELECT project, SUM(total_sec) AS total FROM stats_day_project "
    "WHERE date_str >= ? AND date_str <= ? AND project IS NOT NULL AND project != '' GROUP BY project "
    "ORDER BY total DESC";

// Productive and all seconds per date from the first date on.
inline constexpr const char *kDailyStats =
    "SELECT date_str, SUM(CASE WHEN productive = '" TEMPOVIA_TEXT_YES "' THEN total_sec ELSE 0 END), SUM(total_sec) "
    "FROM stats_day_category WHERE date_str >= ? GROUP BY date_str";

// Productive and unproductive seconds per date of the week.
inline constexpr const char *kWeeklyTrend =
    "SELECT date_str, SUM(CASE WHEN productive = '" TEMPOVIA_TEXT_YES "' THEN total_sec ELSE 0 END), "
    "SUM(CASE WHEN productive != '" TEMPOVIA_TEXT_YES "' THEN total_sec ELSE 0 END) "
    "FROM stats_day_category WHERE date_str >= ? AND date_str <= ? GROUP BY date_str";

// Seconds per date and category of the period (?1, ?2), categories set.
inline constexpr const char *kDailyCategories =
    "SELECT date_str, category, SUM(total_sec) FROM stats_day_category "
    "WHERE date_str >= ?1 AND date_str <= ?2 AND category IS NOT NULL GROUP BY date_str, category";

// The latest saved session of a date (?1) and category (?2), in the
// journal's order; the category is kept out of the index choice, so the
// date's (date, save time) index is walked from its newest entry.
inline constexpr const char *kLatestOfDateCategory =
    "SELECT timestamp, id FROM activities WHERE date_str = ?1 AND +category = ?2 "
    "ORDER BY timestamp DESC, id DESC LIMIT 1";

// Productive seconds by the day and hour in which the sessions began.
inline constexpr const char *kPunchCard =
    "SELECT start_day, start_hour, SUM(total_sec) FROM stats_day_punch "
    "WHERE date_str >= ? AND date_str <= ? GROUP BY start_day, start_hour";

} // namespace stats_sql
