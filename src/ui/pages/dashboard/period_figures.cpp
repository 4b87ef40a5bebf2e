// The dashboard's figures of a period. Today's live view and the stored
// views of the week and the month share the rings, the metrics and the goal;
// each keeps its own wording, its own tooltip rule and its own insights.
#include "ui/pages/dashboard/period_figures.h"

#include "core/current_stats.h"
#include "core/tracker.h"
#include "ui/theme.h"
#include "utils/app_mapper.h"
#include "utils/local_time.h"
#include "utils/pymath.h"
#include "utils/text_cut.h"

#include <cmath>

namespace dt = dashboard_texts;

namespace dashboard {

namespace {

std::int64_t avg_focus_minutes(const AdvancedMetrics &metrics)
{
    return static_cast<std::int64_t>(std::floor(metrics.avg_focus_sec / 60));
}

// The productive and unproductive categories' tooltips. Today's live view
// keeps a side's last text while it has nothing (and sorts nothing without a
// classifier); a stored period empties it and counts every category the
// classifier does not call productive.
void category_tooltips(const PeriodSource &source, PeriodFigures &out)
{
    dt::Totals productive;
    dt::Totals unproductive;
    if (source.is_productive || !source.live) {
        for (const auto &[category, seconds] : source.categories) {
            if (source.is_productive && source.is_productive(category))
                productive.emplace_back(category, seconds);
            else if (category != Tempovia::kIdleCategory)
                unproductive.emplace_back(category, seconds);
        }
    }
    const QString productive_title = QStringLiteral("Топ продуктивных дел:");
    const QString unproductive_title = QStringLiteral("Главные похитители времени:");
    if (source.live) {
        if (!productive.empty())
            out.productive_tooltip = dt::top_three_tooltip(productive_title, productive);
        if (!unproductive.empty())
            out.unproductive_tooltip = dt::top_three_tooltip(unproductive_title, unproductive);
        return;
    }
    out.productive_tooltip = productive.empty() ? QString() : dt::top_three_tooltip(productive_title, productive);
    out.unproductive_tooltip =
        unproductive.empty() ? QString() : dt::top_three_tooltip(unproductive_title, unproductive);
}

// More than three productive hours with no idle stretch of five minutes in
// the last three hours (entries that ended before them do not count).
bool no_recent_break(const CurrentStats &stats, const LocalDateTime &now)
{
    const LocalDateTime since = now.add_secs(-3 * 3600);
    bool any_recent = false;
    for (const TimelineEntry &entry : stats.today_sessions) {
        const LocalDateTime end = entry.end_time.is_valid() ? entry.end_time : now;
        if (!(end > since))
            continue;
        any_recent = true;
        if (entry.category == Tempovia::kIdleCategory && entry.duration.value_or(0.0) >= 300)
            return false;
    }
    return any_recent && stats.productive_time > 10800;
}

QString planning_insights(const PeriodSource &source, const ColorTable &c)
{
    QString insight;
    const PlanningAccuracy &accuracy = source.accuracy;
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
    if (const std::optional<LeadTime> &lead = source.lead) {
        if (lead->lead_days > 2 && lead->touch_hours > 0
            && lead->touch_hours / (static_cast<double>(lead->lead_days) * 8) < 0.2)
            insight += QStringLiteral("🐢 <b style='color:") + c.text_main
                       + QStringLiteral("'>Иллюзия занятости:</b> Задача «")
                       + text_cut::first_code_points(lead->title, 15).toHtmlEscaped()
                       + QStringLiteral("...» висела на доске ") + QString::number(lead->lead_days)
                       + QStringLiteral(" дней, но чистого времени вы потратили всего ")
                       + dt::one_decimal(lead->touch_hours) + QStringLiteral("ч. Не откладывайте на потом!<br>");
    }
    return insight;
}

QString today_insights(const PeriodSource &source, const ColorTable &c)
{
    const CurrentStats &stats = *source.live;
    const std::int64_t avg_focus_m = avg_focus_minutes(source.metrics);
    const double t = stats.productive_time;
    const double y = stats.yesterday_productive_sec;
    QString insight;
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
    if (t > source.day_goal_sec * 1.2)
        insight += QStringLiteral("⚠️ <b style='color:") + c.error
                   + QStringLiteral("'>Переработка:</b> Вы превысили норму на 20%. Пора отдыхать!<br>");
    if (source.now && no_recent_break(stats, *source.now))
        insight += QStringLiteral("☕ <b style='color:") + c.warning
                   + QStringLiteral("'>Нет перерывов:</b> Вы работаете >3 часов без пауз. Сделайте перерыв!<br>");
    if (y > 0) {
        if (t > y)
            insight += QStringLiteral("📈 Вы уже побили вчерашний результат! Отличная работа.<br>");
        else
            insight += QStringLiteral("📊 До вчерашнего рекорда осталось: <b>") + dt::hours_minutes(y - t)
                       + QStringLiteral("</b>.<br>");
    }
    insight += planning_insights(source, c);
    if (insight.isEmpty())
        insight = QStringLiteral("Соберите больше данных для появления инсайтов.");
    return insight;
}

QString week_insights(const PeriodSource &source)
{
    QString insight;
    const double avg_h = source.productive_sec / 3600 / 7;
    insight += QStringLiteral("⚖️ В среднем <b>") + dt::one_decimal(avg_h)
               + QStringLiteral("ч</b> продуктивности в день.<br>");
    if (const auto *main = dt::top_entry(source.projects))
        insight += QStringLiteral("🚀 Главный проект: <b>") + main->first.toHtmlEscaped() + QStringLiteral("</b> (")
                   + QString::number(pymath::floor_div(static_cast<std::int64_t>(main->second), 3600))
                   + QStringLiteral("ч).<br>");
    if (!source.top_app.isEmpty())
        insight += QStringLiteral("💻 Главный инструмент: <b>") + get_friendly_app_name(source.top_app).toHtmlEscaped()
                   + QStringLiteral("</b>.<br>");
    if (const std::int64_t avg_focus_m = avg_focus_minutes(source.metrics); avg_focus_m > 0)
        insight += QStringLiteral("🎯 Среднее время фокуса: <b>") + QString::number(avg_focus_m)
                   + QStringLiteral(" мин</b>.<br>");
    return insight;
}

QString month_insights(const PeriodSource &source, std::int64_t eff, const ColorTable &c)
{
    QString insight;
    const double total_h = source.productive_sec / 3600;
    insight += QStringLiteral("🏃 Марафон: <b>") + QString::number(pymath::trunc(total_h))
               + QStringLiteral(" часов</b> сфокусированной работы!<br>");
    if (eff > 75)
        insight += QStringLiteral("⭐ Отличная дисциплина! Средний КПД: <b>") + QString::number(eff)
                   + QStringLiteral("%</b>.<br>");
    else if (eff > 0)
        insight += QStringLiteral("📉 Средний КПД: <b>") + QString::number(eff)
                   + QStringLiteral("%</b>. Есть куда расти.<br>");
    if (const auto *main = dt::top_entry(source.categories))
        insight += QStringLiteral("📂 Основной фокус месяца: <b>") + main->first.toHtmlEscaped()
                   + QStringLiteral("</b>.<br>");
    const double period_goal_h = source.goal_sec / 3600;
    if (period_goal_h > 0 && total_h > period_goal_h * 1.2)
        insight += QStringLiteral("⚠️ <b style='color:") + c.error
                   + QStringLiteral("'>Риск выгорания:</b> Вы стабильно перерабатываете норму.<br>");
    return insight;
}

QString period_insights(const PeriodSource &source, std::int64_t eff, const ColorTable &c)
{
    QString insight;
    if (source.period == 1)
        insight = week_insights(source);
    else if (source.period == 2)
        insight = month_insights(source, eff, c);
    if (insight.isEmpty())
        insight = QStringLiteral("Недостаточно данных за этот период.");
    return insight;
}

} // namespace

PeriodFigures period_figures(const PeriodSource &source, const ColorTable &c)
{
    static const QString kGoalTitles[] = {QStringLiteral("ЦЕЛЬ ДНЯ"), QStringLiteral("ЦЕЛЬ НЕДЕЛИ"),
                                          QStringLiteral("ЦЕЛЬ МЕСЯЦА")};
    static const QString kInsightTitles[] = {QStringLiteral("💡 ИНСАЙТЫ ДНЯ"), QStringLiteral("💡 ИНСАЙТЫ НЕДЕЛИ"),
                                             QStringLiteral("💡 ИНСАЙТЫ МЕСЯЦА")};
    const int idx = source.period == 1 || source.period == 2 ? source.period : 0;
    const bool live = source.live != nullptr;
    const double prod = source.productive_sec;
    PeriodFigures out;
    out.efficiency = pymath::trunc(source.efficiency);
    out.efficiency_colour = dt::efficiency_colour(out.efficiency, c);
    out.goal_percent = dt::goal_percent(prod, source.goal_sec);
    out.goal_colour = dt::goal_colour(out.goal_percent, c);
    out.goal_title = kGoalTitles[idx];
    out.productive_time = dt::_fmt_time(prod);
    out.trend = live ? dt::trend(prod, source.previous_productive_sec, QStringLiteral("% ко вчерашнему дню"),
                                 QStringLiteral("Нет данных за вчера"), c)
                     : dt::trend(prod, source.previous_productive_sec, QStringLiteral("% к прошлому периоду"),
                                 QStringLiteral("Нет данных для сравнения"), c);
    out.unproductive_time = dt::unproductive_time(source.unproductive_sec, source.metrics.context_switches, c);
    category_tooltips(source, out);
    out.top_project = dt::top_project(source.projects, live ? QStringLiteral("Потрачено сегодня: ")
                                                            : QStringLiteral("Потрачено за период: "));
    out.time_to_goal = dt::time_to_goal(source.goal_sec, prod,
                                        live ? QStringLiteral("Выходной! 🌴") : QStringLiteral("Одни выходные! 🌴"), c);
    out.average_focus = dt::average_focus(avg_focus_minutes(source.metrics), c);
    out.deep_work_time = dt::_fmt_time(static_cast<double>(source.metrics.deep_work_sec));
    out.insights_title = kInsightTitles[live ? 0 : idx];
    const QString insight = live ? today_insights(source, c) : period_insights(source, out.efficiency, c);
    out.insights_html = dt::insights_html(insight, c);
    return out;
}

double goal_hours(const nlohmann::ordered_json &goals, int weekday)
{
    if (!goals.is_array() || weekday < 0 || weekday >= static_cast<int>(goals.size()))
        return 0;
    const nlohmann::ordered_json &value = goals[static_cast<std::size_t>(weekday)];
    return value.is_number() ? value.get<double>() : 0.0;
}

std::int64_t period_goal_sec(const QDate &start, const QDate &end, const nlohmann::ordered_json &goals)
{
    std::int64_t total = 0;
    if (!start.isValid() || !end.isValid())
        return 0;
    for (QDate day = start; day <= end; day = day.addDays(1))
        total += pymath::trunc(goal_hours(goals, day.dayOfWeek() - 1) * 3600);
    return total;
}

} // namespace dashboard
