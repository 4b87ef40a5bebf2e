// The dashboard's period view: the day's figures, the rings, the deep-work
// card and the insights for the last 7 or 30 days against the 7 or 30 before
// them, from storage (read once per period and kept until storage announces a
// change, the day changes or a deep-work setting changes). Today is the live
// pass's (run again on the last record) and is computed here only until a
// first record has arrived: then it is read in the background when the page
// is shown and after each change storage announces, with the strip of the
// day and the timelines.
#include "ui/pages/dashboard_page.h"

#include "core/classifier.h"
#include "core/storage/stats_store.h"
#include "core/tracker.h"
#include "core/storage/session_store.h"
#include "ui/app_context.h"
#include "ui/background_jobs.h"
#include "ui/pages/dashboard/day_strip_card.h"
#include "ui/pages/dashboard/focus_card.h"
#include "ui/pages/dashboard/insights_card.h"
#include "ui/pages/dashboard/period_figures.h"
#include "ui/pages/dashboard/timelines_card.h"
#include "ui/pages/dashboard_texts.h"
#include "utils/config_manager.h"
#include "utils/config_values.h"

#include <QTimer>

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
    const QDate today = context().clock().now().date();
    // Today without a record: the day read in the background, when it is
    // of today and nothing changed since.
    if (idx == 0 && stored_day_ && stored_day_fresh_ && stored_day_->day == today) {
        _show_period(0, stored_day_->period);
        return;
    }
    _show_period(idx, _period_stored(idx, today));
}

void DashboardPage::_show_period(int idx, const PeriodStored &stored)
{
    const PeriodRanges range = period_ranges(idx, stored.day);

    focus_card_->show();
    insights_card_->show();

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

void DashboardPage::_queue_stored_view()
{
    if (stored_view_queued_)
        return;
    stored_view_queued_ = true;
    QTimer::singleShot(0, this, [this] {
        stored_view_queued_ = false;
        if (last_stats || !is_on_screen())
            return;
        update_heatmap();
        _show_stored_day();
    });
}

void DashboardPage::_show_stored_day()
{
    if (last_stats || !is_on_screen())
        return;
    const QDate today = context().clock().now().date();
    if (stored_day_ && stored_day_fresh_ && stored_day_->day == today) {
        // Read while the page was away: drawn now, once.
        if (!stored_day_shown_)
            _draw_stored_day();
        return;
    }
    // A read runs: its result draws, and reads once more when it is stale.
    if (stored_day_reading_)
        return;
    StatsStore *stats = context().stats();
    SessionStore *sessions = context().sessions();
    if (!stats || !sessions)
        return;
    const ConfigManager &config = context().config();
    const QStringList deep_cats = config_values::to_text_list(config.deep_work_categories());
    const QStringList deep_projs = config_values::to_text_list(config.deep_work_projects());
    const quint64 generation = stored_day_generation_;
    stored_day_reading_ = true;
    // Off the GUI thread: the window never waits for storage.
    context().jobs().run(
        [stats, sessions, today, deep_cats, deep_projs](const JobControl &) {
            StoredDay read;
            read.day = today;
            read.period.day = today;
            const PeriodRanges range = period_ranges(0, today);
            const QString day = date_text(today);
            read.period.stats = stats->get_period_stats(day, day);
            read.period.prev_stats = stats->get_period_stats(date_text(range.prev_start), date_text(range.prev_end));
            read.period.adv = stats->get_advanced_metrics(day, day, deep_cats, deep_projs);
            read.sessions = sessions->_sessions_for_date(day);
            return read;
        },
        [this, generation](const StoredDay &read) {
            stored_day_reading_ = false;
            // The first record has taken over.
            if (last_stats)
                return;
            stored_day_ = read;
            stored_day_shown_ = false;
            // A change that came while it read leaves it stale: it is shown
            // and read once more.
            stored_day_fresh_ = generation == stored_day_generation_;
            if (!is_on_screen())
                return;
            _draw_stored_day();
            if (!stored_day_fresh_)
                _show_stored_day();
        },
        this);
}

void DashboardPage::_draw_stored_day()
{
    stored_day_shown_ = true;
    if (checked_period() == 0)
        _show_period(0, stored_day_->period);
    // Before the lower cards are built they take it when they are.
    if (!_lower_cards())
        return;
    day_strip_card_->show_day(stored_day_->sessions);
    timelines_card_->show_day(stored_day_->sessions, _project_names());
}
