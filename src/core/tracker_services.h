#pragma once

// The services the tracking engine uses of the rest of the program, each cut
// down to what the engine needs. The program wires the real storage,
// classifier, settings, masking and platform layer behind them
// (core/tracker_wiring.h); tests may swap single pieces.

#include "core/session_record.h"
#include "core/timeline_entry.h"
#include "core/window_info.h"
#include "utils/local_time.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

// A task as the engine matches it against window titles.
struct TrackerTask
{
    std::int64_t id = 0;
    QString title;
    QString project;
    QString keyword; // comma-separated keyword list
    QString status;  // "todo", "in_progress", "done"
};

// Storage as the engine uses it. Implementations catch and log their own
// failures and answer neutrally; the engine never sees a storage failure.
class TrackerStorage
{
public:
    virtual ~TrackerStorage() = default;
    virtual void add_session_data(const SessionRecord &record) = 0;
    virtual void flush() = 0;
    virtual std::map<int, QString> get_habit_profile(int days) = 0;
    virtual std::vector<TrackerTask> get_all_tasks_with_time() = 0;
    virtual void log_audit_event(const QString &action_type, const QString &details) = 0;
    virtual std::vector<TimelineEntry> get_today_data() = 0;
    // Productive seconds of the stored sessions from `first` to `last` ("%Y-%m-%d", both included).
    virtual double get_period_productive_sec(const QString &first, const QString &last) = 0;
};

// One classification of a window: the category, its confidence and the
// project and task names that the rule patterns found in this window's title.
struct WindowClassification
{
    QString category;
    double confidence = 0.0;
    QString regex_project;
    QString regex_task;
};

class TrackerClassifier
{
public:
    virtual ~TrackerClassifier() = default;
    // May throw; the tracking step catches and logs it.
    virtual WindowClassification classify(const WindowInfo &window) = 0;
    virtual bool is_productive(const QString &category) = 0;
    // The learnt classifier is in use.
    virtual bool uses_ml() = 0;
};

// What the engine reads of the settings when a session starts.
class TrackerSettings
{
public:
    virtual ~TrackerSettings() = default;
    // Projects in their stored order: name and keyword list.
    virtual std::vector<std::pair<QString, QStringList>> project_keywords() = 0;
    virtual bool ai_coach_enabled() = 0;
};

// Masking of personal data in the stored title and path.
class TrackerMasker
{
public:
    virtual ~TrackerMasker() = default;
    virtual QString protect_text(const QString &text) = 0;
    virtual QString protect_path(const QString &path) = 0;
};

// The operating-system services of the engine.
class TrackerPlatform
{
public:
    virtual ~TrackerPlatform() = default;
    // The window in front, or none when the probe failed.
    virtual std::optional<WindowInfo> active_window() = 0;
    // Seconds since the last keyboard or mouse input (0.0 when unknown).
    virtual double idle_seconds() = 0;
    // The program's own process id: its windows never cut a session.
    virtual std::int64_t own_pid() = 0;
    // Screen-lock notifications. start may be called again after stop.
    virtual void start_lock_listener(std::function<void()> on_lock, std::function<void()> on_unlock) = 0;
    virtual void stop_lock_listener() = 0;
    virtual bool lock_listener_running() = 0;
};

// The engine's clock: local wall-clock time and real seconds since the epoch.
class TrackerClock
{
public:
    virtual ~TrackerClock() = default;
    virtual LocalDateTime now() = 0;
    virtual double epoch_seconds() = 0;
};

class SystemClock final : public TrackerClock
{
public:
    LocalDateTime now() override;
    double epoch_seconds() override;
};
