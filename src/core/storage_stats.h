#pragma once

#include <nlohmann/json.hpp>

#include <QString>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

// Records the statistics queries of DataManager answer. Durations are whole
// seconds; dates are "%Y-%m-%d" text.

// One stored session as the journal, the REST API and the reports list it.
// Texts read NULL as a null QString; the three optional ones keep NULL apart.
struct JournalRow
{
    std::int64_t id = 0;
    QString date_str;
    QString time_str;
    QString app_name;
    QString window_title;
    std::int64_t duration = 0;
    QString category;
    QString productive; // "Да" or "Нет"
    QString confidence;
    QString classifier_type;
    std::optional<QString> project;
    std::optional<QString> task_hint;
    std::optional<QString> task_title; // title of the bound task, none when unbound or deleted
};

// A list of (name, seconds), most seconds first.
using NamedTotals = std::vector<std::pair<QString, std::int64_t>>;

struct PeriodStats
{
    std::int64_t productive_sec = 0;
    std::int64_t unproductive_sec = 0; // every mark but "Да", idle time included
    std::int64_t total_sec = 0;
    double efficiency_pct = 0.0; // productive share in per cent, one decimal (halves to even)
    NamedTotals category_stats;  // every category of the period
    NamedTotals top_apps;        // the ten applications with the most seconds
    NamedTotals project_stats;   // every non-empty project of the period
};

struct DailyStatsEntry
{
    QString date;
    std::int64_t productive_sec = 0;
    std::int64_t total_sec = 0;
};

struct WeeklyTrendEntry
{
    QString date;
    QString day_name; // "Пн" .. "Вс"
    double prod_hours = 0.0;   // seconds / 3600, unrounded
    double unprod_hours = 0.0;
};

// The seconds of one category on one date, counted over every session.
struct DailyCategoryTotal
{
    QString date_str;
    QString category;
    std::int64_t total_sec = 0;
};

// Productive seconds by the weekday (0 = Monday) and hour in which sessions began.
using PunchCardMatrix = std::array<std::array<std::int64_t, 24>, 7>;

struct ProjectDetails
{
    std::int64_t total_sec = 0;
    NamedTotals top_apps; // at most five
};

struct AdvancedMetrics
{
    std::int64_t deep_work_sec = 0;       // deep streaks of at least 900 s
    std::int64_t max_deep_streak_sec = 0;
    std::int64_t context_switches = 0;
    double avg_focus_sec = 0.0;           // mean focus streak; 0 when there was none
};

// Hour of the day -> the category with the most productive seconds in it.
using HabitProfile = std::map<int, QString>;

struct TaskStatsRow
{
    QString title;
    QString status;
    std::int64_t estimate_sec = 0;
    std::optional<QString> project;
    std::int64_t period_spent_sec = 0;
};

struct PlanningAccuracy
{
    std::int64_t total_tasks = 0;
    std::int64_t accuracy_pct = 0;       // total estimate / total spent, truncated, at most 100
    std::int64_t underestimated_pct = 0; // tasks that took longer than planned, truncated
};

struct LeadTime
{
    QString title;
    std::int64_t lead_days = 1; // whole days from creation to completion, at least 1
    double touch_hours = 0.0;   // tracked hours, one decimal (halves to even)
};

// JSON forms with the keys in the order above (REST answers and exports).
nlohmann::ordered_json to_json(const JournalRow &row);
nlohmann::ordered_json to_json(const PeriodStats &stats);
