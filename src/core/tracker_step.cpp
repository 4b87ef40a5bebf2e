// The once-a-second tracking step: day rollover, the browser's page title,
// the program's own window, idle periods and window changes.
#include "core/tracker.h"

#include "platform/window_probe.h"
#include "core/stored_texts.h"

#include <spdlog/spdlog.h>

#include <cmath>

namespace {

// The wall clock may drift from the steady one by this much between two
// readings before it counts as changed.
constexpr double kClockChangeTolerance = 5.0;

} // namespace

bool Tempovia::check_day_rollover()
{
    const LocalDateTime now = clock_->now();
    const std::optional<double> steady = clock_->steady_seconds();
    const QDate today = now.date();
    std::optional<SessionRecord> ended;
    bool new_day = false;
    {
        std::lock_guard guard(lock_);
        // A session ended by a change of the clock belongs to the day it ran in.
        ended = _follow_clock_locked(now, steady);
        if (today > last_reset_date_) {
            // The day just ended becomes "yesterday"; a gap of more days leaves 0.
            yesterday_productive_sec_ = last_reset_date_.daysTo(today) == 1 ? today_.productive_time : 0.0;
            _reset_today_locked();
            last_reset_date_ = today;
            habit_profile_ = storage_->get_habit_profile(14);
            spdlog::info("🔄 Новый день: сброс статистики ({})", today.toString(kDateFormat).toStdString());
            new_day = true;
        }
    }
    _save(ended);
    return new_day;
}

std::optional<SessionRecord> Tempovia::_follow_clock_locked(const LocalDateTime &now, std::optional<double> steady)
{
    std::optional<SessionRecord> ended;
    if (!steady)
        return ended;
    if (clock_seen_ && current_session_) {
        const double passed = *steady - clock_seen_->steady;
        if (std::abs(clock_seen_->wall.secs_to(now) - passed) > kClockChangeTolerance) {
            const bool idle = current_session_->is_idle_period;
            ended = _prepare_session_data(clock_seen_->wall.add_secs(passed));
            if (idle)
                _start_idle_session(now);
            spdlog::info("🕒 Системное время изменено: {} → {}",
                         clock_seen_->wall.add_secs(passed).to_iso().toStdString(), now.to_iso().toStdString());
        }
    }
    clock_seen_ = ClockReading{now, *steady};
    return ended;
}

void Tempovia::_reset_today_locked()
{
    today_sessions_.clear();
    timeline_figures_.clear();
    today_ = TodayFigures();
}

void Tempovia::_apply_browser_title_locked(WindowInfo &window, bool is_browser)
{
    if (!is_browser) {
        current_api_anchor_.reset();
        current_api_title_.reset();
        return;
    }
    // A received title binds once, to the browser window in front within 2 s.
    if (api_override_title_ && !api_override_title_->empty()
        && clock_->epoch_seconds() - api_override_time_ < 2.0) {
        current_api_title_ = api_override_title_;
        current_api_anchor_ = window.window_title;
        api_override_title_.reset();
    }
    if (current_api_anchor_ && *current_api_anchor_ == window.window_title) {
        const std::string title = current_api_title_.value_or(std::string());
        window.window_title = title;
        window.window_id = api_window_id(title);
        window.classifier_override = std::string(TEMPOVIA_TEXT_LOCAL_API);
    } else {
        // The browser's own title changed: the binding ends.
        current_api_anchor_.reset();
        current_api_title_.reset();
    }
}

void Tempovia::_refresh_duration_locked()
{
    if (current_session_)
        current_session_->duration = static_cast<std::int64_t>(current_session_->start_time.secs_to(clock_->now()));
}

std::optional<SessionRecord> Tempovia::_follow_activity_locked(bool is_user_active)
{
    std::optional<SessionRecord> closed;
    if (!is_user_active && current_session_ && !current_session_->is_idle_period) {
        const LocalDateTime real_end = clock_->now().add_secs(-idle_threshold_.load());
        closed = _prepare_session_data(real_end);
        _start_idle_session(real_end);
    } else if (is_user_active && current_session_ && current_session_->is_idle_period) {
        closed = _prepare_session_data();
        last_finished_idle_ = closed;
    }
    return closed;
}

bool Tempovia::_relabel_by_page_title_locked(const WindowInfo &window)
{
    if (!current_session_ || window.classifier_override != std::optional<std::string>(TEMPOVIA_TEXT_LOCAL_API)
        || current_session_->window_info.app_name != window.app_name
        || current_session_->start_time.secs_to(clock_->now()) >= 3.0)
        return false;
    const WindowClassification result = classifier_->classify(window);
    current_session_->window_info = window;
    current_session_->classifier = stored_text::kLocalApi;
    current_session_->category = result.category;
    current_session_->productive = result.productive;
    last_window_id_ = window.window_id;
    return true;
}

bool Tempovia::_follow_window_change_locked(const WindowInfo &window, std::optional<SessionRecord> &pending)
{
    if (last_window_id_ && window.window_id == *last_window_id_) {
        if (current_session_)
            _refresh_duration_locked();
        else
            _start_new_session_internal(window);
        return false;
    }
    if (_relabel_by_page_title_locked(window))
        return false;
    if (last_window_id_ && current_session_)
        pending = _prepare_session_data();
    _start_new_session_internal(window);
    last_window_id_ = window.window_id;
    return true;
}

bool Tempovia::_follow_window(std::optional<SessionRecord> &pending)
{
    std::optional<WindowInfo> probed = probe_->get_active_window_info();
    if (!probed)
        return false;
    WindowInfo current_window = std::move(*probed);
    bool in_meeting = false;
    {
        std::lock_guard guard(lock_);
        // The application's kind, asked again only when another one is in front.
        if (!app_kind_ || app_kind_->app_name != current_window.app_name) {
            const QString app_name = QString::fromStdString(current_window.app_name);
            app_kind_ = AppKind{current_window.app_name, is_browser_app(app_name), is_meeting_app(app_name)};
        }
        in_meeting = app_kind_->meeting;
        _apply_browser_title_locked(current_window, app_kind_->browser);
    }

    // The program's own windows neither cut a session nor count as idle:
    // their time goes to the session that ran before.
    if (probe_->is_own_window(current_window)) {
        std::lock_guard guard(lock_);
        _refresh_duration_locked();
        return false;
    }

    is_in_meeting_.store(in_meeting);
    const double idle_seconds = _pass_idle_time();
    {
        std::lock_guard guard(lock_);
        step_idle_seconds_ = idle_seconds;
    }
    const bool is_user_active = idle_seconds < idle_threshold_.load() || in_meeting;

    {
        std::lock_guard guard(lock_);
        pending = _follow_activity_locked(is_user_active);
    }
    _save(pending);

    // While idle, window changes are not followed.
    if (!is_user_active)
        return false;

    bool changed = false;
    {
        std::lock_guard guard(lock_);
        changed = _follow_window_change_locked(current_window, pending);
    }
    _save(pending);
    return changed;
}

void Tempovia::_save_after_failure(std::optional<SessionRecord> &pending, const char *what)
{
    // A failure while the next window was classified must not lose the
    // session that had just been closed.
    try {
        _save(pending);
    } catch (...) {
    }
    spdlog::error("⚠️ Критическая ошибка в check_window_change: {}", what);
}

bool Tempovia::check_window_change()
{
    {
        // The statistics of this pass use only what this step reads.
        std::lock_guard guard(lock_);
        step_idle_seconds_.reset();
    }
    check_day_rollover();
    if (!is_tracking_.load() || is_paused_.load())
        return false;

    std::optional<SessionRecord> session_to_save;
    try {
        return _follow_window(session_to_save);
    } catch (const std::exception &e) {
        _save_after_failure(session_to_save, e.what());
        return false;
    } catch (...) {
        _save_after_failure(session_to_save, "unknown error");
        return false;
    }
}
