#pragma once

#include "core/storage_stats.h"
#include "ui/pages/dashboard_texts.h"

#include <QDate>
#include <QString>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <optional>

struct ColorTable;
struct CurrentStats;
class LocalDateTime;

// The figures of the dashboard's period (Today, the last 7 or 30 days): what
// the figures, focus and insights cards show, worked out without a widget.
namespace dashboard {

// What a period's figures are made of. Today's live figures come from the
// tracker's record (`live`) and storage's metrics of the day; a period's,
// and Today's before any record, from storage alone.
struct PeriodSource
{
    int period = 0; // 0 today, 1 the last 7 days, 2 the last 30
    double productive_sec = 0;
    double unproductive_sec = 0;
    double previous_productive_sec = 0; // yesterday, or the period before
    double efficiency = 0;              // per cent
    dashboard_texts::Totals categories; // (category, seconds) in the record's order
    dashboard_texts::Totals projects;
    QString top_app;                    // the period's first application, if any
    AdvancedMetrics metrics;
    // The goal of the period in whole seconds per day, and (Today) the day's
    // goal hours times 3600 as configured.
    double goal_sec = 0;
    double day_goal_sec = 0;
    // The classifier's productive flag of a category; none without a classifier.
    std::function<bool(const QString &)> is_productive;

    // Today's live pass: the record (its sessions, peak hour and time eater),
    // the time of the pass and the planning figures.
    const CurrentStats *live = nullptr;
    const LocalDateTime *now = nullptr;
    PlanningAccuracy accuracy;
    std::optional<LeadTime> lead;
};

// The shown figures. A tooltip left empty (none) keeps the text it had.
struct PeriodFigures
{
    std::int64_t efficiency = 0;
    QString efficiency_colour;
    std::int64_t goal_percent = 0;
    QString goal_colour;
    QString goal_title;
    QString productive_time;
    std::optional<QString> productive_tooltip;
    dashboard_texts::Styled trend;
    dashboard_texts::Styled unproductive_time;
    std::optional<QString> unproductive_tooltip;
    dashboard_texts::TopProject top_project;
    dashboard_texts::Styled time_to_goal;
    dashboard_texts::Styled average_focus;
    QString deep_work_time;
    QString insights_title;
    QString insights_html; // as the insights label shows it

    bool operator==(const PeriodFigures &) const = default;
};

PeriodFigures period_figures(const PeriodSource &source, const ColorTable &colors);

// The goal of the days from `start` to `end` (both counted) in whole seconds:
// each day's goal hours of `goals` (seven values, Monday first) times 3600,
// cut; 0 when the start is after the end.
std::int64_t period_goal_sec(const QDate &start, const QDate &end, const nlohmann::ordered_json &goals);

// The configured hours of one weekday's goal (0 = Monday); 0 when missing.
double goal_hours(const nlohmann::ordered_json &goals, int weekday);

} // namespace dashboard
