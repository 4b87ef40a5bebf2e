// Today's statistics (the once-a-second snapshot) and the manual correction
// of the running session.
#include "core/tracker.h"
#include "core/stored_texts.h"

namespace {

// One step of the walk from the end of today towards its start: a
// productive entry extends the run by its length, an idle one is passed
// over, any other ends the run. False when the walk ends.
bool extend_focus(bool productive, const QString &category, double length, double &focus)
{
    if (productive)
        focus += length;
    else if (category != Tempovia::kIdleCategory)
        return false;
    return true;
}

// The productive run at the end of the list; idle entries neither end nor extend it.
double trailing_focus(const SharedTimeline &history, double focus = 0.0)
{
    for (auto it = history.rbegin(); it != history.rend(); ++it)
        if (!extend_focus(it->productive, it->category, it->length(), focus))
            break;
    return focus;
}

} // namespace

CurrentStats Tempovia::get_current_stats()
{
    return _stats(std::nullopt);
}

CurrentStats Tempovia::get_pass_stats()
{
    std::optional<double> idle_seconds;
    {
        std::lock_guard guard(lock_);
        idle_seconds.swap(step_idle_seconds_);
    }
    if (!idle_seconds)
        idle_seconds = _pass_idle_time();
    return _stats(idle_seconds);
}

CurrentStats Tempovia::_stats(std::optional<double> idle_seconds)
{
    // Today's figures start afresh at midnight also while tracking is stopped.
    check_day_rollover();
    if (!idle_seconds)
        idle_seconds = _get_idle_time();
    const bool is_idle = !(*idle_seconds < idle_threshold_.load());

    CurrentStats stats;
    double longest_focus_sec = 0.0;
    {
        std::lock_guard guard(lock_);
        double total = today_.productive_time + today_.unproductive_time;
        // The closed entries are shared, not copied; the running entry is made anew.
        std::shared_ptr<const TimelineEntry> running_entry;
        if (current_session_) {
            const LocalDateTime now = clock_->now();
            const LocalDateTime start = current_session_->start_time;
            const double elapsed = start.secs_to(now);
            total += elapsed;
            RunningSession copy = *current_session_;
            copy.duration = static_cast<std::int64_t>(elapsed);

            auto running = std::make_shared<TimelineEntry>();
            running->start_time = start;
            running->end_time = now;
            running->productive = copy.productive;
            running->category = copy.category;
            running->window_info = copy.window_info;
            running->task_title = copy.task_hint;
            running->project = copy.is_idle_period ? std::nullopt : copy.project;
            running_entry = std::move(running);
            stats.current_session = std::move(copy);
        }
        stats.today_sessions = SharedTimeline(today_sessions_.shared_entries(), running_entry);
        stats.peak_hour = timeline_figures_.peak_hour(running_entry.get());
        stats.top_time_eater = timeline_figures_.top_time_eater(running_entry.get());
        stats.total_time = total;
        stats.productive_time = today_.productive_time;
        stats.unproductive_time = today_.unproductive_time;
        stats.efficiency = total > 0 ? today_.productive_time / total * 100 : 0.0;
        stats.category_stats = today_.categories;
        stats.project_stats = today_.projects;
        stats.is_paused = is_paused_.load();
        stats.pause_reason = pause_reason_;
        stats.distractions = today_.distractions;
        stats.yesterday_productive_sec = yesterday_productive_sec_;
        stats.active_task_title = manual_task_title_;
        stats.is_focus_mode = is_focus_mode_.load();
        longest_focus_sec = today_.longest_focus;
    }
    // The walk below reads only the record's own list.
    stats.is_idle = is_idle;
    stats.current_focus = trailing_focus(stats.today_sessions);
    stats.longest_focus = std::max(longest_focus_sec, stats.current_focus);
    return stats;
}

StatusSnapshot Tempovia::get_status_snapshot()
{
    // The same start of a new day as get_current_stats.
    check_day_rollover();

    StatusSnapshot status;
    std::lock_guard guard(lock_);
    double total = today_.productive_time + today_.unproductive_time;
    double focus = 0.0;
    bool run_goes_on = true;
    if (current_session_) {
        // The running session stands at the end of today, as in the timeline
        // that get_current_stats hands out.
        const RunningSession &running = *current_session_;
        const double elapsed = running.start_time.secs_to(clock_->now());
        total += elapsed;
        run_goes_on = extend_focus(running.productive, running.category, elapsed, focus);
        StatusSnapshot::Session session;
        session.app_name = running.window_info.app_name;
        session.window_title = running.window_info.window_title;
        session.category = running.category;
        session.productive = running.productive;
        session.duration = static_cast<std::int64_t>(elapsed);
        session.project = running.project;
        status.current_session = std::move(session);
    }
    status.current_focus = run_goes_on ? trailing_focus(today_sessions_, focus) : focus;
    status.productive_time = today_.productive_time;
    status.unproductive_time = today_.unproductive_time;
    status.efficiency = total > 0 ? today_.productive_time / total * 100 : 0.0;
    status.is_paused = is_paused_.load();
    status.pause_reason = pause_reason_;
    status.distractions = today_.distractions;
    status.is_focus_mode = is_focus_mode_.load();
    return status;
}

bool Tempovia::update_current_category(const QString &new_category, bool is_productive)
{
    std::lock_guard guard(lock_);
    if (!current_session_)
        return false;
    current_session_->category = new_category;
    current_session_->productive = is_productive;
    current_session_->classifier = stored_text::kManualCorrection;
    return true;
}
