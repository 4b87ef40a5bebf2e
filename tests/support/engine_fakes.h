#pragma once

// Stand-ins for the tracking engine's services, for tests that need full
// control of time, windows, idle input and screen lock.

#include "core/tracker.h"
#include "core/tracker_services.h"

#include <QHash>
#include <QSet>

#include <memory>
#include <mutex>

// A settable clock: local wall time and epoch seconds move together.
class FakeClock final : public TrackerClock
{
public:
    explicit FakeClock(const LocalDateTime &start);
    LocalDateTime now() override;
    double epoch_seconds() override;
    void advance(double seconds);
    void set(const LocalDateTime &t);

private:
    std::mutex m_;
    LocalDateTime now_;
};

// Windows by key; idle time is the clock's distance to the last input.
class FakePlatform final : public TrackerPlatform
{
public:
    explicit FakePlatform(TrackerClock *clock);

    std::optional<WindowInfo> active_window() override;
    double idle_seconds() override;
    std::int64_t own_pid() override { return 4242; }
    void start_lock_listener(std::function<void()> on_lock, std::function<void()> on_unlock) override;
    void stop_lock_listener() override;
    bool lock_listener_running() override;

    // Brings a window to the front: app, title and pid give its identity.
    void show(const QString &app, const QString &title, std::int64_t pid, const QString &path = QString());
    void show_nothing(); // the probe fails
    void input();        // keyboard or mouse input now
    void fire_lock();    // calls the lock handler when the listener runs
    void fire_unlock();
    int listener_starts() const { return starts_; }
    int probes() const { return probes_; }

private:
    std::mutex m_;
    TrackerClock *clock_;
    std::optional<WindowInfo> window_;
    LocalDateTime last_input_;
    std::function<void()> on_lock_, on_unlock_;
    bool running_ = false;
    int starts_ = 0;
    int probes_ = 0;
};

// Categories by application name; an application named "crash.exe" makes the
// classification fail.
class FakeClassifier final : public TrackerClassifier
{
public:
    WindowClassification classify(const WindowInfo &window) override;
    bool is_productive(const QString &category) override;
    bool uses_ml() override { return use_ml; }

    bool use_ml = false;
    QHash<QString, WindowClassification> by_app; // lower-case app name → result
    QSet<QString> productive{QStringLiteral("dev"), QStringLiteral("meet"), QStringLiteral("docs")};
    QHash<QString, WindowClassification> by_title; // exact title → result, wins over by_app
    int calls = 0;
};

class FakeSettings final : public TrackerSettings
{
public:
    std::vector<std::pair<QString, QStringList>> project_keywords() override { return projects; }
    bool ai_coach_enabled() override { return ai_coach; }

    std::vector<std::pair<QString, QStringList>> projects;
    bool ai_coach = true;
};

// Masks "secret" so tests can see which texts went through masking.
class FakeMasker final : public TrackerMasker
{
public:
    QString protect_text(const QString &text) override;
    QString protect_path(const QString &path) override;
};

// Keeps what the engine hands over in memory.
class FakeStorage final : public TrackerStorage
{
public:
    void add_session_data(const SessionRecord &record) override;
    void flush() override;
    std::map<int, QString> get_habit_profile(int days) override;
    std::vector<TrackerTask> get_all_tasks_with_time() override;
    void log_audit_event(const QString &action_type, const QString &details) override;
    std::vector<TimelineEntry> get_today_data() override;
    double get_period_productive_sec(const QString &first, const QString &last) override;

    std::vector<SessionRecord> records() const;
    std::vector<QString> audit() const;
    int flushes() const;

    std::map<int, QString> habit;
    std::vector<TrackerTask> tasks;
    std::vector<TimelineEntry> today;
    double yesterday_productive = 0.0;
    int habit_reads = 0;
    bool fail_habit_reads = false; // get_habit_profile throws

private:
    mutable std::mutex m_;
    std::vector<SessionRecord> records_;
    std::vector<QString> audit_;
    int flushes_ = 0;
};

// The set of fakes the engine is built with in most tests. The clock starts
// on a Monday at 09:00; "code.exe" is "dev" (productive), "chrome.exe"
// "video" (unproductive), "teams.exe" "meet" (productive).
struct EngineFakes
{
    explicit EngineFakes(const LocalDateTime &start = default_start());
    static LocalDateTime default_start();

    Tempovia::Services services();
    // An engine over these fakes with the settings set.
    std::unique_ptr<Tempovia> make_engine();

    FakeClock clock;
    FakePlatform platform;
    FakeClassifier classifier;
    FakeSettings settings;
    FakeMasker masker;
    FakeStorage storage;
};
