#pragma once

// The services the tracking engine uses of storage, the classifier and the
// settings, each cut down to what the engine needs. The program wires the real
// objects behind them (core/tracker_wiring.h); tests may swap single pieces.
// The operating-system services come from the platform layer (platform/).

#include "core/session_record.h"
#include "core/timeline_entry.h"
#include "platform/window_info.h"
#include "utils/local_time.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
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
    // Every task of every status, in the task listing's order (the engine's
    // matching cache; the spent time is not needed there).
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
    bool productive = false; // the category's productive mark
    QString regex_project;
    QString regex_task;
    bool learnt = false; // the learnt model decided (not the rules)
};

class TrackerClassifier
{
public:
    virtual ~TrackerClassifier() = default;
    // May throw; the tracking step catches and logs it.
    virtual WindowClassification classify(const WindowInfo &window) = 0;
    // The learnt classifier is in use.
    virtual bool uses_ml() = 0;
};

// What the engine reads of the settings: the projects and the AI-coach switch
// afresh when a session starts, the idle threshold when it is given and each
// time it changes.
class TrackerSettings
{
public:
    virtual ~TrackerSettings() = default;
    // Projects in their stored order: name and keyword list.
    virtual std::vector<std::pair<QString, QStringList>> project_keywords() = 0;
    virtual bool ai_coach_enabled() = 0;
    // Minutes without input after which the user is away; none leaves the
    // engine's own threshold as it is.
    virtual std::optional<int> idle_threshold_min() { return std::nullopt; }
    // Calls `changed` after a setting the engine follows (the idle threshold)
    // has changed, on the thread that changed it, for as long as the answered
    // handle is kept. Settings that never change answer none.
    virtual std::shared_ptr<void> watch(std::function<void()> changed)
    {
        (void)changed;
        return nullptr;
    }
};

// The engine's clock: local wall-clock time and real seconds since the epoch.
class TrackerClock
{
public:
    virtual ~TrackerClock() = default;
    virtual LocalDateTime now() = 0;
    virtual double epoch_seconds() = 0;
    // Seconds of a clock that runs at the pace of real time whatever is done
    // to the wall clock (set by hand, by the time service, or moved for
    // daylight saving); none when there is no such clock. With it the engine
    // notices when the wall clock was changed.
    virtual std::optional<double> steady_seconds() { return std::nullopt; }
};

class SystemClock final : public TrackerClock
{
public:
    LocalDateTime now() override;
    double epoch_seconds() override;
    std::optional<double> steady_seconds() override;
};
