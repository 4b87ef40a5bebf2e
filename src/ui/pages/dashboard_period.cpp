// The dashboard's period view: the day's figures, the rings, the deep-work
// card and the insights for the last 7 or 30 days against the 7 or 30 before
// them, from storage (read once per period and kept until storage announces a
// change, the day changes or a deep-work setting changes). Today is the live
// pass's (run again on the last record) and is computed here only until a
// first record has arrived.
#include "ui/pages/dashboard_page.h"

#include "core/classifier.h"
#include "core/storage/stats_store.h"
#include "core/tracker.h"
#include "ui/app_context.h"
#include "ui/pages/dashboard_texts.h"
#include "ui/theme.h"
#include "ui/widgets/circular_progress.h"
#include "utils/app_mapper.h"
#include "utils/config_manager.h"
#include "utils/config_values.h"
#include "utils/pymath.h"

#include <QFrame>
#include <QLabel>

#include <cmath>

namespace dt = dashboard_texts;

namespace {

dt::Totals totals_of(const NamedTotals &named)
{
    dt::Totals out;
    out.reserve(named.size());
    for (const auto &[name, seconds] : named)
        out.emplace_back(name, static_cast<double>(seconds));
    return out;
}

QString date_text(const QDate &date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

} // namespace

DashboardPage::PeriodRanges DashboardPage::period_ranges(int period_id, const QDate &today)
{
    const int days = period_id == 1 ? 7 : period_id == 2 ? 30 : 1;
    PeriodRanges r;
    r.end = today;
    r.start = today.addDays(-(days - 1));
    r.prev_end = r.start.addDays(-1);
    r.prev_start = r.prev_end.addDays(-(days - 1));
    return r;
}

const DashboardPage::PeriodStored &DashboardPage::_period_stored(int period_id, const QDate &today)
{
    std::optional<PeriodStored> &kept = period_stored_[period_id];
    if (kept && kept->day == today)
        return *kept;
    const PeriodRanges range = period_ranges(period_id, today);
    PeriodStored stored;
    stored.day = today;
    if (StatsStore *storage = context().stats()) {
        const ConfigManager &config = context().config();
        const QString start_str = date_text(range.start);
        const QString end_str = date_text(range.end);
        stored.stats = storage->get_period_stats(start_str, end_str);
        stored.prev_stats = storage->get_period_stats(date_text(range.prev_start), date_text(range.prev_end));
        stored.adv = storage->get_advanced_metrics(start_str, end_str,
                                                   config_values::to_text_list(config.deep_work_categories()),
                                                   config_values::to_text_list(config.deep_work_projects()));
    }
    kept = std::move(stored);
    return *kept;
}

void DashboardPage::_on_period_changed(int period_id)
{
    if (period_id == 0 && last_stats) {
        Q_EMIT today_refresh_requested();
        return;
    }
    const int idx = period_id == 1 || period_id == 2 ? period_id : 0;
    const ColorTable &c = context().colors();
    const PeriodRanges range = period_ranges(idx, context().clock().now().date());

    deep_work_frame->show();
    insights_frame->show();

    const PeriodStored &stored = _period_stored(idx, range.end);
    const PeriodStats &stats = stored.stats;
    const PeriodStats &prev_stats = stored.prev_stats;
    const AdvancedMetrics &adv = stored.adv;

    const auto curr_prod = static_cast<double>(stats.productive_sec);
    const auto prev_prod = static_cast<double>(prev_stats.productive_sec);
    const std::int64_t eff = pymath::trunc(stats.efficiency_pct);
    const std::int64_t switches = adv.context_switches;
    const auto avg_focus_m = static_cast<std::int64_t>(std::floor(adv.avg_focus_sec / 60));

    const dt::Styled trend = dt::trend(curr_prod, prev_prod, QStringLiteral("% к прошлому периоду"),
                                       QStringLiteral("Нет данных для сравнения"), c);
    lbl_prod_trend->setText(trend.text);
    dt::apply_style(lbl_prod_trend, trend.style);

    lbl_prod_time->setText(dt::_fmt_time(curr_prod));
    const dt::Styled unprod = dt::unproductive_time(static_cast<double>(stats.unproductive_sec), switches, c);
    lbl_unprod_time->setText(unprod.text);
    dt::apply_style(lbl_unprod_time, unprod.style);

    // Both tooltips follow the period: an empty side is emptied.
    dt::Totals productive;
    dt::Totals unproductive;
    const MLCategoryClassifier *classifier = context().classifier();
    for (const auto &[category, seconds] : stats.category_stats) {
        const bool is_productive = classifier && classifier->is_productive(category);
        if (is_productive)
            productive.emplace_back(category, static_cast<double>(seconds));
        else if (category != Tempovia::kIdleCategory)
            unproductive.emplace_back(category, static_cast<double>(seconds));
    }
    lbl_prod_time->setToolTip(
        productive.empty() ? QString() : dt::top_three_tooltip(QStringLiteral("Топ продуктивных дел:"), productive));
    lbl_unprod_time->setToolTip(unproductive.empty()
                                    ? QString()
                                    : dt::top_three_tooltip(QStringLiteral("Главные похитители времени:"), unproductive));

    const dt::Totals projects = totals_of(stats.project_stats);
    const dt::TopProject top = dt::top_project(projects, QStringLiteral("Потрачено за период: "));
    lbl_top_project->setText(top.text);
    lbl_top_project->setToolTip(top.tooltip);

    const auto period_goal_sec = static_cast<double>(_calculate_period_goal_sec(range.start, range.end));
    const dt::Styled to_goal = dt::time_to_goal(period_goal_sec, curr_prod, QStringLiteral("Одни выходные! 🌴"), c);
    lbl_time_to_goal->setText(to_goal.text);
    dt::apply_style(lbl_time_to_goal, to_goal.style);

    circular_progress->set_value(static_cast<int>(eff));
    circular_progress->set_color(dt::efficiency_colour(eff, c));

    const std::int64_t goal_pct = dt::goal_percent(curr_prod, period_goal_sec);
    goal_progress_circle->set_value(static_cast<int>(goal_pct));
    goal_progress_circle->set_color(dt::goal_colour(goal_pct, c));
    static const QString kGoalTitles[] = {QStringLiteral("ЦЕЛЬ ДНЯ"), QStringLiteral("ЦЕЛЬ НЕДЕЛИ"),
                                          QStringLiteral("ЦЕЛЬ МЕСЯЦА")};
    goal_progress_circle->set_title(kGoalTitles[idx]);
    goal_progress_circle->update();

    const dt::Styled focus = dt::average_focus(avg_focus_m, c);
    lbl_avg_focus->setText(focus.text);
    dt::apply_style(lbl_avg_focus, focus.style);
    lbl_longest_focus->setText(dt::_fmt_time(static_cast<double>(adv.deep_work_sec)));

    static const QString kInsightTitles[] = {QStringLiteral("💡 ИНСАЙТЫ ДНЯ"), QStringLiteral("💡 ИНСАЙТЫ НЕДЕЛИ"),
                                             QStringLiteral("💡 ИНСАЙТЫ МЕСЯЦА")};
    lbl_insights_title->setText(kInsightTitles[idx]);
    QString insight;
    if (idx == 1) {
        const double avg_h = curr_prod / 3600 / 7;
        insight += QStringLiteral("⚖️ В среднем <b>") + dt::one_decimal(avg_h)
                   + QStringLiteral("ч</b> продуктивности в день.<br>");
        if (const auto *main = dt::top_entry(projects))
            insight += QStringLiteral("🚀 Главный проект: <b>") + main->first.toHtmlEscaped() + QStringLiteral("</b> (")
                       + QString::number(pymath::floor_div(static_cast<std::int64_t>(main->second), 3600))
                       + QStringLiteral("ч).<br>");
        if (!stats.top_apps.empty())
            insight += QStringLiteral("💻 Главный инструмент: <b>")
                       + get_friendly_app_name(stats.top_apps.front().first).toHtmlEscaped()
                       + QStringLiteral("</b>.<br>");
        if (avg_focus_m > 0)
            insight += QStringLiteral("🎯 Среднее время фокуса: <b>") + QString::number(avg_focus_m)
                       + QStringLiteral(" мин</b>.<br>");
    } else if (idx == 2) {
        const double total_h = curr_prod / 3600;
        insight += QStringLiteral("🏃 Марафон: <b>") + QString::number(pymath::trunc(total_h))
                   + QStringLiteral(" часов</b> сфокусированной работы!<br>");
        if (eff > 75)
            insight += QStringLiteral("⭐ Отличная дисциплина! Средний КПД: <b>") + QString::number(eff)
                       + QStringLiteral("%</b>.<br>");
        else if (eff > 0)
            insight += QStringLiteral("📉 Средний КПД: <b>") + QString::number(eff)
                       + QStringLiteral("%</b>. Есть куда расти.<br>");
        const dt::Totals categories = totals_of(stats.category_stats);
        if (const auto *main = dt::top_entry(categories))
            insight += QStringLiteral("📂 Основной фокус месяца: <b>") + main->first.toHtmlEscaped()
                       + QStringLiteral("</b>.<br>");
        const double period_goal_h = period_goal_sec / 3600;
        if (period_goal_h > 0 && total_h > period_goal_h * 1.2)
            insight += QStringLiteral("⚠️ <b style='color:") + c.error
                       + QStringLiteral("'>Риск выгорания:</b> Вы стабильно перерабатываете норму.<br>");
    }
    if (insight.isEmpty())
        insight = QStringLiteral("Недостаточно данных за этот период.");
    lbl_insights->setText(dt::insights_html(insight, c));
}
