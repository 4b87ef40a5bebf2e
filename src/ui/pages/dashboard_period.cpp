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
#include "ui/pages/dashboard/focus_card.h"
#include "ui/pages/dashboard/insights_card.h"
#include "ui/pages/dashboard/period_figures.h"
#include "ui/pages/dashboard_texts.h"
#include "utils/config_manager.h"
#include "utils/config_values.h"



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
    const PeriodRanges range = period_ranges(idx, context().clock().now().date());

    focus_card_->show();
    insights_card_->show();

    const PeriodStored &stored = _period_stored(idx, range.end);
    const PeriodStats &stats = stored.stats;
    dashboard::PeriodSource source;
    source.period = idx;
    source.productive_sec = static_cast<double>(stats.productive_sec);
    source.unproductive_sec = static_cast<double>(stats.unproductive_sec);
    source.previous_productive_sec = static_cast<double>(stored.prev_stats.productive_sec);
    source.efficiency = stats.efficiency_pct;
    source.categories = totals_of(stats.category_stats);
    source.projects = totals_of(stats.project_stats);
    if (!stats.top_apps.empty())
        source.top_app = stats.top_apps.front().first;
    source.metrics = stored.adv;
    source.goal_sec = static_cast<double>(_calculate_period_goal_sec(range.start, range.end));
    if (const MLCategoryClassifier *classifier = context().classifier())
        source.is_productive = [classifier](const QString &category) { return classifier->is_productive(category); };
    _show_figures(dashboard::period_figures(source, context().colors()));
}
