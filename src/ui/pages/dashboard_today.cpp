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
#include "ui/pages/dashboard_texts.h"
#include "ui/shell_actions.h"
#include "ui/theme.h"
#include "ui/widgets/circular_progress.h"
#include "utils/app_mapper.h"
#include "utils/config_manager.h"
#include "utils/config_values.h"
#include "utils/pymath.h"
#include "utils/text_cut.h"

#include <QButtonGroup>
#include <QFrame>
#include <QLabel>

#include <algorithm>
#include <cmath>

namespace dt = dashboard_texts;

namespace {

using json = ConfigManager::json;

dt::Totals totals_of(const SecondsByName &by_name)
{
    dt::Totals out;
    for (const auto &[name, seconds] : by_name)
        out.emplace_back(name, seconds);
    return out;
}

// The hours of one weekday's goal (0 = Monday) of a seven-value list.
double goal_hours(const json &goals, int weekday)
{
    if (!goals.is_array() || weekday < 0 || weekday >= static_cast<int>(goals.size()))
        return 0;
    const json &value = goals[static_cast<std::size_t>(weekday)];
    return value.is_number() ? value.get<double>() : 0.0;
}

} // namespace

std::int64_t DashboardPage::_calculate_period_goal_sec(const QDate &start_date, const QDate &end_date) const
{
    const json goals = context().config().daily_goals();
    std::int64_t total = 0;
    if (!start_date.isValid() || !end_date.isValid())
        return 0;
    for (QDate day = start_date; day <= end_date; day = day.addDays(1))
        total += pymath::trunc(goal_hours(goals, day.dayOfWeek() - 1) * 3600);
    return total;
}

void DashboardPage::_update_today_figures(const CurrentStats &stats)
{
    const ColorTable &c = context().colors();
    ConfigManager &config = context().config();
    const LocalDateTime now = context().clock().now();
    const QDate today = now.date();
    QString insight;

    lbl_insights_title->setText(QStringLiteral("💡 ИНСАЙТЫ ДНЯ"));

    // Efficiency ring.
    const std::int64_t efficiency = pymath::trunc(stats.efficiency);
    circular_progress->set_value(static_cast<int>(efficiency));
    circular_progress->set_color(dt::efficiency_colour(efficiency, c));

    // Goal ring.
    const double prod = stats.productive_time;
    const double unprod = stats.unproductive_time;
    const auto goal = static_cast<double>(_calculate_period_goal_sec(today, today));
    const std::int64_t goal_pct = dt::goal_percent(prod, goal);
    goal_progress_circle->set_value(static_cast<int>(goal_pct));
    goal_progress_circle->set_color(dt::goal_colour(goal_pct, c));
    goal_progress_circle->set_title(QStringLiteral("ЦЕЛЬ ДНЯ"));

    // Today's focus figures from storage (kept until storage, the day or
    // the deep-work settings change).
    static const TodayStored kNone;
    const TodayStored *kept = _today_stored(today);
    const TodayStored &stored = kept ? *kept : kNone;
    const AdvancedMetrics &metrics = stored.metrics;
    const std::int64_t switches = metrics.context_switches;
    const auto avg_focus_m = static_cast<std::int64_t>(std::floor(metrics.avg_focus_sec / 60));
    const auto deep_work = static_cast<double>(metrics.deep_work_sec);

    lbl_prod_time->setText(dt::_fmt_time(prod));
    const dt::Styled unprod_text = dt::unproductive_time(unprod, switches, c);
    lbl_unprod_time->setText(unprod_text.text);
    dt::apply_style(lbl_unprod_time, unprod_text.style);

    const dt::TopProject top = dt::top_project(totals_of(stats.project_stats), QStringLiteral("Потрачено сегодня: "));
    lbl_top_project->setText(top.text);
    lbl_top_project->setToolTip(top.tooltip);

    const dt::Styled to_goal = dt::time_to_goal(goal, prod, QStringLiteral("Выходной! 🌴"), c);
    lbl_time_to_goal->setText(to_goal.text);
    dt::apply_style(lbl_time_to_goal, to_goal.style);

    // Category tooltips: an empty side keeps its last text.
    dt::Totals productive;
    dt::Totals unproductive;
    if (const MLCategoryClassifier *classifier = context().classifier()) {
        for (const auto &[category, seconds] : stats.category_stats) {
            if (classifier->is_productive(category))
                productive.emplace_back(category, seconds);
            else if (category != Tempovia::kIdleCategory)
                unproductive.emplace_back(category, seconds);
        }
    }
    if (!productive.empty())
        lbl_prod_time->setToolTip(dt::top_three_tooltip(QStringLiteral("Топ продуктивных дел:"), productive));
    if (!unproductive.empty())
        lbl_unprod_time->setToolTip(dt::top_three_tooltip(QStringLiteral("Главные похитители времени:"), unproductive));

    const dt::Styled focus = dt::average_focus(avg_focus_m, c);
    lbl_avg_focus->setText(focus.text);
    dt::apply_style(lbl_avg_focus, focus.style);
    lbl_longest_focus->setText(dt::_fmt_time(deep_work));
    update_deep_work_tooltip();

    // Against yesterday.
    const double y = stats.yesterday_productive_sec;
    const dt::Styled trend = dt::trend(prod, y, QStringLiteral("% ко вчерашнему дню"),
                                       QStringLiteral("Нет данных за вчера"), c);
    lbl_prod_trend->setText(trend.text);
    dt::apply_style(lbl_prod_trend, trend.style);

    // Insights.
    const double t = stats.productive_time;
    if (avg_focus_m > 0) {
        insight += QStringLiteral("🎯 Среднее время фокуса: <b>") + QString::number(avg_focus_m)
                   + QStringLiteral(" мин</b>.<br>");
        if (avg_focus_m < 3)
            insight += QStringLiteral("⚠️ <b style='color:") + c.error
                       + QStringLiteral("'>Высокий расфокус:</b> Вы слишком часто переключаетесь!<br>");
    }
    if (stats.peak_hour)
        insight += QStringLiteral("🔥 Пик продуктивности: <b>") + QString::number(*stats.peak_hour)
                   + QStringLiteral(":00 - ") + QString::number(*stats.peak_hour + 1) + QStringLiteral(":00</b>.<br>");
    if (stats.top_time_eater && !stats.top_time_eater->isEmpty())
        insight += QStringLiteral("👾 Главный похититель времени: <b>")
                   + get_friendly_app_name(*stats.top_time_eater).toHtmlEscaped() + QStringLiteral("</b>.<br>");
    const double day_goal = goal_hours(config.daily_goals(), today.dayOfWeek() - 1) * 3600;
    if (t > day_goal * 1.2)
        insight += QStringLiteral("⚠️ <b style='color:") + c.error
                   + QStringLiteral("'>Переработка:</b> Вы превысили норму на 20%. Пора отдыхать!<br>");
    {
        const LocalDateTime since = now.add_secs(-3 * 3600);
        bool any_recent = false;
        bool any_break = false;
        for (const TimelineEntry &entry : stats.today_sessions) {
            const LocalDateTime end = entry.end_time.is_valid() ? entry.end_time : now;
            if (!(end > since))
                continue;
            any_recent = true;
            if (entry.category == Tempovia::kIdleCategory && entry.duration.value_or(0.0) >= 300) {
                any_break = true;
                break;
            }
        }
        if (any_recent && !any_break && t > 10800)
            insight += QStringLiteral("☕ <b style='color:") + c.warning
                       + QStringLiteral("'>Нет перерывов:</b> Вы работаете >3 часов без пауз. Сделайте перерыв!<br>");
    }
    if (y > 0) {
        if (t > y)
            insight += QStringLiteral("📈 Вы уже побили вчерашний результат! Отличная работа.<br>");
        else
            insight += QStringLiteral("📊 До вчерашнего рекорда осталось: <b>") + dt::hours_minutes(y - t)
                       + QStringLiteral("</b>.<br>");
    }
    {
        const PlanningAccuracy &accuracy = stored.accuracy;
        if (accuracy.total_tasks >= 3) {
            if (accuracy.underestimated_pct > 50)
                insight += QStringLiteral("⏱️ <b style='color:") + c.warning
                           + QStringLiteral("'>Ошибка планирования:</b> Вы недооцениваете время в ")
                           + QString::number(accuracy.underestimated_pct)
                           + QStringLiteral("% задач. Закладывайте больше времени!<br>");
            else if (accuracy.accuracy_pct >= 80)
                insight += QStringLiteral("🎯 <b style='color:") + c.success
                           + QStringLiteral("'>Точность оценки:</b> Вы отлично планируете время (Точность ")
                           + QString::number(accuracy.accuracy_pct) + QStringLiteral("%).<br>");
        }
        if (const std::optional<LeadTime> &lead = stored.lead) {
            if (lead->lead_days > 2 && lead->touch_hours > 0
                && lead->touch_hours / (static_cast<double>(lead->lead_days) * 8) < 0.2)
                insight += QStringLiteral("🐢 <b style='color:") + c.text_main
                           + QStringLiteral("'>Иллюзия занятости:</b> Задача «")
                           + text_cut::first_code_points(lead->title, 15).toHtmlEscaped()
                           + QStringLiteral("...» висела на доске ") + QString::number(lead->lead_days)
                           + QStringLiteral(" дней, но чистого времени вы потратили всего ")
                           + dt::one_decimal(lead->touch_hours) + QStringLiteral("ч. Не откладывайте на потом!<br>");
        }
    }
    if (insight.isEmpty())
        insight = QStringLiteral("Соберите больше данных для появления инсайтов.");
    lbl_insights->setText(dt::insights_html(insight, c));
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
            if (is_on_screen() && period_group->checkedId() == 0 && last_stats && !last_stats->is_paused)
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
    const QString line = QStringLiteral("Продуктивно: ") + QString::number(pymath::floor_div(seconds, 3600))
                         + QStringLiteral("ч ") + QString::number(pymath::floor_div(pymath::floor_mod(seconds, 3600), 60))
                         + QStringLiteral("м | КПД: ") + QString::number(pymath::trunc(stats.efficiency))
                         + QStringLiteral("%");
    context().shell().set_tray_stats(line);
}
