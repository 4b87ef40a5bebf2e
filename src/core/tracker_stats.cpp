// Today's statistics (the once-a-second snapshot) and the manual correction
// of the running session.
#include "core/tracker.h"
#include "core/stored_texts.h"

#include <array>

namespace {

bool is_idle_entry(const TimelineEntry &entry)
{
    return entry.category == Tempovia::kIdleCategory;
}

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
double trailing_focus(const std::vector<TimelineEntry> &history, double focus = 0.0)
{
    for (auto it = history.rbegin(); it != history.rend(); ++it)
        if (!extend_focus(it->productive, it->category, it->length(), focus))
            break;
    return focus;
}

// The hour (of each productive entry's start) with the most productive time;
// ties go to the hour that received time first.
std::optional<int> peak_hour_of(const std::vector<TimelineEntry> &history)
{
    std::array<double, 24> sums{};
    std::array<int, 24> order{};
    int hours_seen = 0;
    for (const TimelineEntry &entry : history) {
        if (!entry.productive)
            continue;
        const int hour = entry.start_time.time().hour();
        if (hour < 0 || hour > 23)
            continue;
        bool seen = false;
        for (int i = 0; i < hours_seen; ++i)
            if (order[i] == hour)
                seen = true;
        if (!seen)
            order[hours_seen++] = hour;
        sums[hour] += entry.length();
    }
    if (hours_seen == 0)
        return std::nullopt;
    int best = order[0];
    for (int i = 1; i < hours_seen; ++i)
        if (sums[order[i]] > sums[best])
            best = order[i];
    return best;
}

// The application most often switched to right after productive work.
std::optional<QString> top_time_eater_of(const std::vector<TimelineEntry> &history)
{
    std::vector<std::pair<QString, int>> counts;
    bool previous_productive = false;
    for (const TimelineEntry &entry : history) {
        if (is_idle_entry(entry))
            continue;
        if (previous_productive && !entry.productive) {
            const QString app = entry.window_info.app_name.empty() ? QStringLiteral("Unknown")
                                                                   : QString::fromStdString(entry.window_info.app_name);
            bool found = false;
            for (auto &[name, count] : counts) {
                if (name == app) {
                    ++count;
                    found = true;
                    break;
                }
            }
            if (!found)
                counts.emplace_back(app, 1);
        }
        previous_productive = entry.productive;
    }
    if (counts.empty())
        return std::nullopt;
    auto best = counts.begin();
    for (auto it = counts.begin() + 1; it != counts.end(); ++it)
        if (it->second > best->second)
            best = it;
    return best->first;
}

} // namespace

CurrentStats Tempovia::get_current_stats()
{
    // Today's figures start afresh at midnight also while tracking is stopped.
    check_day_rollover();
    const bool is_idle = !_is_user_active();

    CurrentStats stats;
    double longest_focus_sec = 0.0;
    {
        std::lock_guard guard(lock_);
        double total = today_.productive_time + today_.unproductive_time;
        stats.today_sessions.reserve(today_sessions_.size() + 1);
        stats.today_sessions = today_sessions_;
        if (current_session_) {
            const LocalDateTime now = clock_->now();
            const LocalDateTime start = current_session_->start_time;
            const double elapsed = start.secs_to(now);
            total += elapsed;
            RunningSession copy = *current_session_;
            copy.duration = static_cast<std::int64_t>(elapsed);

            TimelineEntry running;
            running.start_time = start;
            running.end_time = now;
            running.productive = copy.productive;
            running.category = copy.category;
            running.window_info = copy.window_info;
            running.task_title = copy.task_hint;
            running.project = copy.is_idle_period ? std::nullopt : copy.project;
            stats.today_sessions.push_back(std::move(running));
            stats.current_session = std::move(copy);
        }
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
    // The walks below read only the copy.
    stats.is_idle = is_idle;
    stats.current_focus = trailing_focus(stats.today_sessions);
    stats.longest_focus = std::max(longest_focus_sec, stats.current_focus);
    stats.peak_hour = peak_hour_of(stats.today_sessions);
    stats.top_time_eater = top_time_eater_of(stats.today_sessions);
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
