// Today's figures on the dashboard, drawn by the live pass while the period
// bar shows Today: the two rings, the metrics, the deep-work card and the
// insights (today's advanced metrics, the planning accuracy and the lead
// time are read from storage once and kept until storage announces a change,
// the day changes or a deep-work setting changes), then the achievement and
// category-limit checks and the tray's line of the day.
#include "ui/pages/dashboard_page.h"

#include "core/classifier.h"
#include "core/storage/stats_store.h"
#include "core/tracker.h"
#include "ui/achievements.h"
#include "ui/app_context.h"
#include "ui/background_jobs.h"
#include "ui/category_limit_alerts.h"
#include "ui/pages/dashboard/period_figures.h"
#include "ui/pages/dashboard_texts.h"
#include "ui/shell_actions.h"
#include "utils/config_manager.h"
#include "utils/config_values.h"
#include "utils/pymath.h"

#include <cmath>

namespace dt = dashboard_texts;

namespace {

dt::Totals totals_of(const SecondsByName &by_name)
{
    dt::Totals out;
    for (const auto &[name, seconds] : by_name)
        out.emplace_back(name, seconds);
    return out;
}

} // namespace

std::int64_t DashboardPage::_calculate_period_goal_sec(const QDate &start_date, const QDate &end_date) const
{
    return dashboard::period_goal_sec(start_date, end_date, context().config().daily_goals());
}

void DashboardPage::_update_today_figures(const CurrentStats &stats)
{
    const LocalDateTime now = context().clock().now();
    const QDate today = now.date();
    // Today's focus and planning figures from storage (kept until storage,
    // the day or the deep-work settings change); neutral ones meanwhile.
    static const TodayStored kNone;
    const TodayStored *kept = _today_stored(today);
    const TodayStored &stored = kept ? *kept : kNone;

    dashboard::PeriodSource source;
    source.period = 0;
    source.live = &stats;
    source.now = &now;
    source.productive_sec = stats.productive_time;
    source.unproductive_sec = stats.unproductive_time;
    source.previous_productive_sec = stats.yesterday_productive_sec;
    source.efficiency = stats.efficiency;
    source.categories = totals_of(stats.category_stats);
    source.projects = totals_of(stats.project_stats);
    source.metrics = stored.metrics;
    source.accuracy = stored.accuracy;
    source.lead = stored.lead;
    source.goal_sec = static_cast<double>(_calculate_period_goal_sec(today, today));
    source.day_goal_sec = dashboard::goal_hours(context().config().daily_goals(), today.dayOfWeek() - 1) * 3600;
    if (const MLCategoryClassifier *classifier = context().classifier())
        source.is_productive = [classifier](const QString &category) { return classifier->is_productive(category); };
    _show_figures(dashboard::period_figures(source, context().colors()));
    update_deep_work_tooltip();
}

const DashboardPage::TodayStored *DashboardPage::_today_stored(const QDate &today)
{
    const bool of_today = today_stored_ && today_stored_->day == today;
    if (!(of_today && today_fresh_) && !today_reading_)
        _read_today_stored(today);
    return today_stored_ && today_stored_->day == today ? &*today_stored_ : nullptr;
}

void DashboardPage::_read_today_stored(const QDate &today)
{
    StatsStore *storage = context().stats();
    if (!storage) {
        today_stored_ = TodayStored{today, {}, {}, std::nullopt};
        today_fresh_ = true;
        return;
    }
    const ConfigManager &config = context().config();
    const QStringList deep_cats = config_values::to_text_list(config.deep_work_categories());
    const QStringList deep_projs = config_values::to_text_list(config.deep_work_projects());
    const quint64 generation = today_generation_;
    today_reading_ = true;
    // Off the GUI thread: the pass never waits for storage.
    context().jobs().run(
        [storage, today, deep_cats, deep_projs](const JobControl &) {
            TodayStored stored;
            stored.day = today;
            const QString day = today.toString(QStringLiteral("yyyy-MM-dd"));
            stored.metrics = storage->get_advanced_metrics(day, day, deep_cats, deep_projs);
            stored.accuracy = storage->get_planning_accuracy();
            stored.lead = storage->get_lead_time_analytics();
            return stored;
        },
        [this, generation](const TodayStored &stored) {
            today_reading_ = false;
            today_stored_ = stored;
            // A change that came while it read leaves it stale: the redraw
            // below shows it and reads once more.
            today_fresh_ = generation == today_generation_;
            if (is_on_screen() && checked_period() == 0 && last_stats && !last_stats->is_paused)
                _update_today_figures(*last_stats);
            else if (!today_fresh_)
                _read_today_stored(stored.day);
        },
        this);
}

void DashboardPage::_run_today_checks(const CurrentStats &stats)
{
    if (achievements_)
        achievements_->_check_achievements(stats);
    if (limit_alerts_)
        limit_alerts_->_check_category_limits(stats);
}

void DashboardPage::_update_tray_texts(const CurrentStats &stats)
{
    const double p = std::floor(stats.productive_time);
    const auto seconds = static_cast<std::int64_t>(p);
    const std::array<std::int64_t, 3> figures{pymath::floor_div(seconds, 3600),
                                              pymath::floor_div(pymath::floor_mod(seconds, 3600), 60),
                                              static_cast<std::int64_t>(pymath::trunc(stats.efficiency))};
    // The line changes once a minute at most: the same figures leave it be.
    if (tray_figures_ == figures)
        return;
    tray_figures_ = figures;
    const QString line = QStringLiteral("Продуктивно: ") + QString::number(figures[0]) + QStringLiteral("ч ")
                         + QString::number(figures[1]) + QStringLiteral("м | КПД: ") + QString::number(figures[2])
                         + QStringLiteral("%");
    context().shell().set_tray_stats(line);
}
