#include "ui/quiet_passes.h"

#include "core/tracker_services.h"
#include "utils/config_manager.h"
#include "utils/pymath.h"

#include <QCoreApplication>
#include <QObject>

#include <algorithm>
#include <utility>

namespace {

// Application event filters see every event of the GUI thread's objects.
class Guard final : public QObject
{
public:
    Guard(QuietPasses &passes, std::function<void(const CurrentStats &)> take)
        : passes_(passes), take_(std::move(take))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~Guard() override
    {
        if (QCoreApplication *app = QCoreApplication::instance())
            app->removeEventFilter(this);
    }

    bool eventFilter(QObject *, QEvent *) override
    {
        if (!passes_.granted())
            return false;
        if (std::optional<CurrentStats> kept = passes_.withdraw())
            take_(*kept);
        return false;
    }

private:
    QuietPasses &passes_;
    std::function<void(const CurrentStats &)> take_;
};

constexpr std::int64_t kHourUsecs = 3'600'000'000;
// A record taken in the last second of an hour goes to the window: its pass
// may already see the next hour.
constexpr std::int64_t kHourMarginUsecs = 1'000'000;

bool same_session(const SharedSession &a, const SharedSession &b)
{
    if (!a || !b)
        return !a && !b;
    const RunningSession &x = *a;
    const RunningSession &y = *b;
    return x.session_id == y.session_id && x.start_time == y.start_time && x.window_info == y.window_info
           && x.category == y.category && x.productive == y.productive && x.confidence == y.confidence
           && x.classifier == y.classifier && x.project == y.project && x.task_hint == y.task_hint
           && x.task_id == y.task_id && x.ai_coach_msg == y.ai_coach_msg && x.is_idle_period == y.is_idle_period;
}

// The running entry's own fields; its end and length move with the time.
bool same_last_entry(const SharedTimeline &a, const SharedTimeline &b)
{
    const auto &x = a.last_entry();
    const auto &y = b.last_entry();
    if (!x || !y)
        return !x && !y;
    return x->start_time == y->start_time && x->productive == y->productive && x->category == y->category
           && x->project == y->project && x->task_title == y->task_title && x->window_info == y->window_info
           && x->duration.has_value() == y->duration.has_value() && (!x->duration || *x->duration == *y->duration);
}

} // namespace

QuietPasses::QuietPasses(ConfigManager &config) : config_(config) {}

std::unique_ptr<QObject> QuietPasses::make_guard(QuietPasses &passes, std::function<void(const CurrentStats &)> take)
{
    return std::make_unique<Guard>(passes, std::move(take));
}

void QuietPasses::grant(Terms terms)
{
    std::lock_guard guard(mutex_);
    terms_ = std::move(terms);
    kept_.reset();
    granted_ = true;
}

std::optional<CurrentStats> QuietPasses::withdraw()
{
    std::optional<CurrentStats> kept;
    {
        std::lock_guard guard(mutex_);
        granted_ = false;
        terms_.reset();
        kept.swap(kept_);
    }
    return kept;
}

bool QuietPasses::keep(const CurrentStats &record)
{
    std::lock_guard guard(mutex_);
    if (!terms_ || !terms_->clock)
        return false;
    if (!within(*terms_, record, config_.generation(), terms_->clock->now()))
        return false;
    kept_ = record;
    return true;
}

LocalDateTime QuietPasses::hour_of(const LocalDateTime &t)
{
    return LocalDateTime::from_usecs(pymath::floor_div(t.usecs(), kHourUsecs) * kHourUsecs);
}

bool QuietPasses::within(const Terms &terms, const CurrentStats &record, std::uint64_t generation,
                         const LocalDateTime &now)
{
    if (generation != terms.settings_generation)
        return false;
    const std::int64_t into_hour = now.usecs() - terms.hour_start.usecs();
    if (!now.is_valid() || into_hour < 0 || into_hour >= kHourUsecs - kHourMarginUsecs)
        return false;
    if (!same_but_time(record, terms.seen))
        return false;
    if (record.current_session && record.current_session->duration >= terms.duration_below)
        return false;
    if (!(record.longest_focus < terms.longest_focus_below))
        return false;
    if (terms.efficiency_percent
        && pymath::trunc(record.efficiency) != *terms.efficiency_percent)
        return false;
    if (!terms.last_entry_bounds.empty()) {
        const auto &last = record.today_sessions.last_entry();
        // The limit check adds the entry up to its end (or, within a window
        // of the day, a part of that) to the sum of the entries before; an
        // entry without an end counts up to the check's own clock.
        if (!last || !last->end_time.is_valid() || !last->start_time.is_valid())
            return false;
        for (const Terms::EntryBound &bound : terms.last_entry_bounds) {
            double spent = bound.spent;
            if (!bound.window) {
                spent += last->start_time.secs_to(last->end_time);
            } else {
                const LocalDateTime from = std::max(bound.window->first, last->start_time);
                const LocalDateTime to = std::min(bound.window->second, last->end_time);
                if (from < to)
                    spent += from.secs_to(to);
            }
            if (!(spent < bound.threshold))
                return false;
        }
    }
    return true;
}

bool QuietPasses::same_but_time(const CurrentStats &a, const CurrentStats &b)
{
    return a.productive_time == b.productive_time && a.unproductive_time == b.unproductive_time
           && a.category_stats == b.category_stats && a.project_stats == b.project_stats && a.is_idle == b.is_idle
           && a.is_paused == b.is_paused && a.pause_reason == b.pause_reason
           && same_session(a.current_session, b.current_session)
           && a.today_sessions.shared_entries() == b.today_sessions.shared_entries()
           && same_last_entry(a.today_sessions, b.today_sessions) && a.distractions == b.distractions
           && a.yesterday_productive_sec == b.yesterday_productive_sec
           && a.active_task_title == b.active_task_title && a.is_focus_mode == b.is_focus_mode;
}
