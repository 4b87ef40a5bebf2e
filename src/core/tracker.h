#pragma once

#include "core/current_stats.h"
#include "core/engine_lock.h"
#include "core/idle_category.h"
#include "core/running_session.h"
#include "core/session_record.h"
#include "core/shared_timeline.h"
#include "core/status_snapshot.h"
#include "core/timeline_entry.h"
#include "core/timeline_figures.h"
#include "core/tracker_services.h"
#include "platform/platform.h"
#include "platform/window_info.h"
#include "utils/listeners.h"
#include "utils/local_time.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// The tracking engine: follows the foreground window, cuts the day into
// classified sessions, handles idle time, screen lock, pause, the manual task
// and the page title sent by the browser extension, and keeps today's figures.
//
// Threads: the tracker thread runs `check_window_change` and
// `get_pass_stats` once a second; the GUI thread starts, stops and pins
// tasks; the REST thread pauses, resumes, relabels and sends page titles; the
// screen-lock listener calls the lock handlers. All state sits under one
// non-reentrant lock. Lock order: engine, then classifier, then storage.
// Session records go to storage after the engine lock is released, except
// for the manual-task operations.
class ConfigManager;
class DataManager;
class DataProtector;
class MLCategoryClassifier;
class ScreenLockListener;
class WindowProbe;

class Tempovia
{
public:
    // The idle category: idle time, kept out of today's totals and statistics.
    static inline const QString &kIdleCategory = ::kIdleCategory;

    struct Services
    {
        TrackerStorage *storage = nullptr;       // required, not owned
        TrackerClassifier *classifier = nullptr; // required, not owned
        // The operating-system services; the process's own when null.
        std::shared_ptr<platform::PlatformServices> platform;
        // Masks the stored title and path; one for the login user when null.
        std::shared_ptr<const DataProtector> protector;
        TrackerClock *clock = nullptr; // the system clock when null; not owned
        // The screen-lock listener waits for start_lock_listener() instead of
        // starting with the engine (the program starts it once its window is up).
        bool lock_listener_later = false;
        // Today's history is read back by restore_today_in_background()
        // instead of in the constructor.
        bool restore_later = false;
    };

    // Loads the habit profile, restores today's history (unless
    // `restore_later`) and starts the screen-lock listener. Tracking does not start here. The storage, the
    // classifier and the clock must outlive the engine.
    explicit Tempovia(const Services &services);
    // The program's engine: over the classifier and the storage of the
    // process (neither is owned) and the platform services.
    Tempovia(MLCategoryClassifier &classifier, DataManager &data_manager,
             std::shared_ptr<platform::PlatformServices> platform = nullptr, bool lock_listener_later = false,
             bool restore_later = false);
    // Waits for a restore still running.
    ~Tempovia();
    Tempovia(const Tempovia &) = delete;
    Tempovia &operator=(const Tempovia &) = delete;

    // The storage and the classifier the engine was built with (null for an
    // engine built over other services, as tests do).
    DataManager *const data_manager;
    MLCategoryClassifier *const classifier;

    // The settings the engine reads when a session starts (projects, the AI
    // coach switch) and follows (the idle threshold, taken at once and again
    // at each change). Set by the start-up right after construction; until
    // then no project is matched and no hint composed.
    void set_config(TrackerSettings *settings);
    void set_config(ConfigManager *config);

    // --- The tracking step (once a second, tracker thread) ------------------
    // True when the step cut: it started a session for another window.
    bool check_window_change();
    // Starts a new day when the local date moved on: clears today's figures
    // and reloads the habit profile. Runs whether tracking runs or not.
    // Before that, when the wall clock was changed since it was last read
    // (set by hand, by the time service, or moved for daylight saving), the
    // running session is ended at the moment of the change, as the old time
    // tells it, and an idle period goes on from the new time; a session of
    // work goes on at the next tracking step. So no stored session spans a
    // change of the clock, and each lasts the time that really passed.
    bool check_day_rollover();

    // --- Control ---------------------------------------------------------------
    bool start_tracking();
    bool stop_tracking();
    bool pause_tracking(const QString &reason = QStringLiteral("manual"));
    bool resume_tracking();
    void _on_screen_lock();
    void _on_screen_unlock();
    // Page title from the browser extension (REST). False when not tracking.
    // `project` and `task_hint` are accepted and not used.
    bool set_external_context(const std::optional<QString> &project,
                              const std::optional<QString> &task_hint,
                              const std::optional<QString> &window_title);
    void set_manual_task(std::optional<std::int64_t> task_id, const QString &keyword,
                         const QString &title, const QString &project);
    void clear_manual_task();
    void set_idle_threshold(int minutes);
    double _get_idle_time();
    bool _is_user_active();
    void update_tasks_cache();

    // --- Today ---------------------------------------------------------------------
    CurrentStats get_current_stats();
    // The same right after a tracking step on the same thread: the idle state
    // is the one the step read (taken as the step takes it when the step read
    // none), so a pass asks the system for the idle time at most once, and
    // only when the user could have reached the idle threshold.
    CurrentStats get_pass_stats();
    // The figures a status line needs, as get_current_stats would give them,
    // without copying today's timeline: cheap enough for every request.
    StatusSnapshot get_status_snapshot();
    // Manual correction of the running session; false when none runs.
    bool update_current_category(const QString &new_category, bool is_productive);
    // Rebuilds today's figures and timeline from storage (also after an idle split).
    void _restore_today_history();

    // The record of the idle period the last step finished, handed out once.
    std::optional<SessionRecord> take_last_finished_idle();

    // --- Readable state ----------------------------------------------------------
    bool is_tracking() const { return is_tracking_.load(); }
    bool is_paused() const { return is_paused_.load(); }
    QString pause_reason() const;
    bool is_focus_mode() const { return is_focus_mode_.load(); }
    void set_focus_mode(bool on) { is_focus_mode_.store(on); }
    bool is_in_meeting() const { return is_in_meeting_.load(); }
    double idle_threshold() const { return idle_threshold_.load(); }
    // A copy of the running session (its duration as last refreshed), or none.
    std::optional<RunningSession> current_session() const;
    // The category most worked on at each hour over the last 14 days; read
    // from storage when first wanted (not at construction), again each day.
    std::map<int, QString> habit_profile() const;
    std::vector<TrackerTask> active_tasks_cache() const;
    QString manual_task_title() const;
    std::optional<std::int64_t> manual_task_id() const;
    bool lock_listener_running() const;
    // Lets a listener held back by `lock_listener_later` go: it starts now if
    // tracking runs, else with the next start of tracking. Until then a lock
    // or an unlock reaches no one. Does nothing a second time.
    void start_lock_listener();
    // An engine built with `restore_later`: reads today's history back on a
    // thread of its own; called before any other thread uses the engine.
    // From this call until the history is in place every call that takes
    // the engine lock (a tracking step, a stop, today's figures) waits for
    // it; what needs no lock (is_tracking and the like) answers at once.
    // Does nothing a second time or without restore_later.
    void restore_today_in_background();
    std::int64_t own_pid() const;

    // Told after tracking started, stopped, paused or resumed (by hand, by the
    // REST API or by the screen lock), on the thread that made the change,
    // with the engine lock released.
    using StateListeners = ListenerList<>;
    StateListeners &state_listeners() { return state_listeners_; }

    // The clock the engine reads (the system clock unless one was given).
    TrackerClock &clock() const { return *clock_; }

    const std::shared_ptr<platform::PlatformServices> &platform_services() const { return platform_; }
    TrackerStorage *storage() const { return storage_; }
    const DataProtector &protector() const;

    // The browsers whose page title the local API may send, and the meeting
    // programs that count as activity; compared as application names
    // (utils/app_names: case and ".exe" ignored), so "chrome" on Linux is
    // "chrome.exe".
    static const QStringList &browser_apps();
    static const QStringList &meeting_apps();
    // A browser of the list: the whole name matches.
    static bool is_browser_app(const QString &app_name);
    // A meeting program: the name contains one of the list's names.
    static bool is_meeting_app(const QString &app_name);
    // "api_" + the first 12 hex digits of the MD5 of the UTF-8 title.
    static std::string api_window_id(const std::string &title);

private:
    struct Wiring;
    Tempovia(Wiring &&wiring);
    static Wiring wire(MLCategoryClassifier &classifier, DataManager &data_manager,
                       std::shared_ptr<platform::PlatformServices> platform, bool lock_listener_later,
                       bool restore_later);

    // All of these run with `lock_` held and never take it.
    void _start_new_session_internal(const WindowInfo &window_info);
    // The steps of a session start, in this order: the classifier's label,
    // a project by the settings' keywords, the coach's hint, a project named
    // by a rule pattern, a task by its keywords, the manual task.
    QString _classifier_type_of(const WindowInfo &window_info, const WindowClassification &result) const;
    std::optional<QString> _project_by_keyword_locked(const QString &title_lower, TrackerSettings *config) const;
    std::optional<QString> _coach_message_locked(TrackerSettings *config, const RunningSession &session) const;
    const std::map<int, QString> &_habit_profile_locked() const;
    static void _project_by_pattern(const WindowClassification &result, RunningSession &session);
    void _match_task_locked(const QString &title_lower, RunningSession &session) const;
    void _apply_manual_task_locked(RunningSession &session) const;
    void _start_idle_session(std::optional<LocalDateTime> custom_start_time = std::nullopt);
    std::optional<SessionRecord> _prepare_session_data(std::optional<LocalDateTime> custom_end_time = std::nullopt);
    void _reset_today_locked();
    // The clock-change watch of check_day_rollover; the record of the ended
    // session, if any, for storage.
    std::optional<SessionRecord> _follow_clock_locked(const LocalDateTime &now, std::optional<double> steady);
    // `is_browser`: the window belongs to one of browser_apps().
    void _apply_browser_title_locked(WindowInfo &window, bool is_browser);
    void _refresh_duration_locked();
    // The steps of check_window_change after the probe. `pending` holds a
    // closed session until it is stored, so a failure still stores it.
    bool _follow_window(std::optional<SessionRecord> &pending);
    // Starts or ends an idle period; the record of the session it closed.
    std::optional<SessionRecord> _follow_activity_locked(bool is_user_active);
    // A page title that arrived just after the browser session began
    // relabels that session; true when it did.
    bool _relabel_by_page_title_locked(const WindowInfo &window);
    bool _follow_window_change_locked(const WindowInfo &window, std::optional<SessionRecord> &pending);
    void _save_after_failure(std::optional<SessionRecord> &pending, const char *what);
    // The restore: read (no lock needed), then put in place under the lock.
    struct StoredDay;
    StoredDay _read_stored_day() const;
    void _install_stored_day(StoredDay &&day);
    void _restore_locked();
    void _restore_in_background(); // the restore's own thread
    const DataProtector &_protector_locked() const;
    void _start_listener();

    void _save(std::optional<SessionRecord> &record);
    CurrentStats _stats(std::optional<double> idle_seconds);
    // The idle time for the tracking pass. The system's idle counter grows
    // no faster than real time, so until the last answer plus the seconds
    // passed since could reach the threshold the system is not asked: that
    // sum stands in, and it tells "present" just as a new answer would. At
    // the threshold, and while away, it is asked every pass.
    double _pass_idle_time();
    // Takes the followed settings (the idle threshold) from the settings in force.
    void _apply_followed_settings();

    std::unique_ptr<TrackerStorage> owned_storage_;
    std::unique_ptr<TrackerClassifier> owned_classifier_;
    TrackerStorage *storage_;
    TrackerClassifier *classifier_;
    std::shared_ptr<platform::PlatformServices> platform_;
    // Made by the restore's thread when none was given and the restore
    // comes later (its patterns take a while to build), else at once.
    mutable std::shared_ptr<const DataProtector> protector_;
    std::unique_ptr<WindowProbe> probe_;
    std::unique_ptr<ScreenLockListener> listener_;
    std::atomic<bool> listener_held_{false};
    TrackerClock *clock_;
    std::unique_ptr<TrackerClock> own_clock_;
    std::atomic<TrackerSettings *> config_{nullptr};
    // Adapters made by set_config(ConfigManager *); kept until the engine goes,
    // so a session start that still reads an older one never sees it freed.
    std::vector<std::unique_ptr<TrackerSettings>> owned_settings_;
    std::shared_ptr<void> settings_watch_; // the watch of the settings in force
    StateListeners state_listeners_;

    mutable EngineLock lock_;
    // Reads today's history back (restore_today_in_background); joined by the destructor.
    std::thread restore_thread_;
    std::atomic<bool> restore_held_{false}; // built with restore_later, restore not yet started

    std::atomic<bool> is_tracking_{false};
    std::atomic<bool> is_paused_{false};
    std::atomic<bool> is_focus_mode_{false};
    std::atomic<bool> is_in_meeting_{false};
    std::atomic<double> idle_threshold_{300.0};
    QString pause_reason_;

    std::optional<RunningSession> current_session_;
    std::optional<std::string> last_window_id_;
    std::optional<SessionRecord> last_finished_idle_;

    std::vector<TrackerTask> active_tasks_cache_;
    // Read on first use (the start reads no history for it); empty until then.
    mutable std::optional<std::map<int, QString>> habit_profile_;

    // Today's figures over the saved sessions. Two rules fill them: the
    // tracking step's for a session it closes, and the restore's for the
    // sessions read back from storage; they differ on purpose.
    struct TodayFigures
    {
        double productive_time = 0.0;
        double unproductive_time = 0.0;
        SecondsByName categories;
        SecondsByName projects;
        int distractions = 0;
        double longest_focus = 0.0;
        double focus_run = 0.0;       // the productive run at the end
        bool last_productive = false; // the restore: the last entry that was not idle

        // A session the tracking step closes: idle time stays out of the
        // totals, the statistics and the distractions; a distraction is an
        // unproductive session right after a productive timeline entry
        // (`after_productive`), so an idle period in between hides it.
        void count_closed(const QString &category, bool productive, const std::optional<QString> &project,
                          double seconds, bool after_productive);
        // A stored session of today, read back by the restore: every entry
        // counts in the totals and the category statistics, an idle one as
        // unproductive time under "бездействие"; distractions and focus runs
        // pass over idle entries.
        void count_stored(const QString &category, bool productive, const std::optional<QString> &project,
                          double seconds);

    private:
        // Idle entries neither end nor extend a productive run (a session
        // relabelled "бездействие" but marked productive still extends it).
        void extend_focus(bool idle, bool productive, double seconds);
    };
    TodayFigures today_;
    QDate last_reset_date_;
    // The wall clock and the steady clock as last read together: a wall clock
    // that moved more than the steady one (beyond a few seconds) was changed.
    struct ClockReading
    {
        LocalDateTime wall;
        double steady = 0.0;
    };
    std::optional<ClockReading> clock_seen_;
    double yesterday_productive_sec_ = 0.0;
    // Today's closed entries, shared with every statistics record handed
    // out (made anew only when an entry is added or the day is restored), and
    // the figures folded over them.
    SharedTimeline today_sessions_;
    TimelineFigures timeline_figures_;
    // Whether the application last in front is a browser or a meeting program.
    struct AppKind
    {
        std::string app_name;
        bool browser = false;
        bool meeting = false;
    };
    std::optional<AppKind> app_kind_;
    // The idle seconds the last tracking step read, for the statistics of its pass.
    std::optional<double> step_idle_seconds_;
    // The system's last answer for the idle time, with the steady and the
    // wall clock read just before it was asked (the larger of the two
    // spans since bounds the counter's growth: the steady clock whatever is
    // done to the wall clock, the wall clock across a suspend).
    struct IdleReading
    {
        double seconds = 0.0;
        double steady = 0.0;
        double epoch = 0.0;
    };
    std::optional<IdleReading> idle_reading_;

    std::optional<std::int64_t> manual_task_id_;
    QString manual_task_keyword_;
    QString manual_task_title_;
    QString manual_task_project_;

    std::optional<std::string> api_override_title_; // UTF-8
    double api_override_time_ = 0.0;
    std::optional<std::string> current_api_title_;
    std::optional<std::string> current_api_anchor_;
};
