#pragma once

// What the tracking engine is built with in tests that need full control of
// time, windows, idle input and screen lock: the platform layer's fake
// backend, a settable clock, and stand-ins for the classifier, the settings
// and storage.

#include "core/tracker.h"
#include "core/tracker_services.h"
#include "core/tracker_wiring.h"
#include "platform/fake/fake_platform.h"
#include "utils/data_protector.h"

#include <QHash>
#include <QSet>

#include <functional>
#include <memory>
#include <mutex>

class DataManager;
class TempAppData;

// A settable clock: local wall time and epoch seconds move together, and so
// does its steady time, but for set_by (the wall clock set by hand).
class FakeClock final : public TrackerClock
{
public:
    explicit FakeClock(const LocalDateTime &start);
    LocalDateTime now() override;
    double epoch_seconds() override;
    std::optional<double> steady_seconds() override;
    void advance(double seconds);
    // The wall clock moves by `seconds` while no time passes.
    void set_by(double seconds);

private:
    std::mutex m_;
    LocalDateTime now_;
    double steady_ = 1000.0;
};

// Categories by application name: "code.exe" is "dev" (productive),
// "chrome.exe" "video", "teams.exe" "meet" (productive); an application
// named "crash.exe" makes the classification fail.
class FakeClassifier final : public TrackerClassifier
{
public:
    FakeClassifier();
    WindowClassification classify(const WindowInfo &window) override;
    bool uses_ml() override { return use_ml; }

    bool use_ml = false;
    QHash<QString, WindowClassification> by_app;   // lower-case app name → result
    QHash<QString, WindowClassification> by_title; // exact title → result, wins over by_app
};

class FakeSettings final : public TrackerSettings
{
public:
    std::vector<std::pair<QString, QStringList>> project_keywords() override { return projects; }
    bool ai_coach_enabled() override { return ai_coach; }

    std::vector<std::pair<QString, QStringList>> projects;
    bool ai_coach = true;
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
    // Called by get_today_data before it answers (on the reading thread).
    std::function<void()> on_today_read;

private:
    mutable std::mutex m_;
    std::vector<SessionRecord> records_;
    std::vector<QString> audit_;
    int flushes_ = 0;
};

// The set the engine is built with. The clock starts on a Monday at 09:00; the
// login name the protector masks is "secret".
struct EngineFakes
{
    explicit EngineFakes(const LocalDateTime &start = default_start());
    ~EngineFakes();
    static LocalDateTime default_start();

    // Builds the engine on the real storage: a DataManager with its database
    // file in a temporary data folder. Call before make_engine().
    void use_database();
    // The session records stored so far: with the database, the buffer is
    // flushed and the rows are read back from the file; else the fake's list.
    std::vector<SessionRecord> stored();

    Tempovia::Services services();
    // An engine over these fakes with the settings set.
    std::unique_ptr<Tempovia> make_engine();

    // Input: time passes with no input / input comes now.
    void wait(double seconds);
    void input();
    void show(const std::string &app, const std::string &title, std::uint32_t pid, const std::string &path = {});

    FakeClock clock;
    std::shared_ptr<platform::FakePlatform> platform;
    FakeClassifier classifier;
    FakeSettings settings;
    FakeStorage storage;
    TrackerStorage *storage_in_use = &storage;          // what make_engine builds on
    TrackerClassifier *classifier_in_use = &classifier; // likewise
    std::shared_ptr<const DataProtector> protector;
    double idle = 0.0;

    std::unique_ptr<TempAppData> appdata;
    std::unique_ptr<DataManager> data_manager;
    std::unique_ptr<DataManagerTrackerStorage> database_storage;
};

// Every row of the activities table of `data_manager`'s file, in id order.
std::vector<SessionRecord> read_activities(DataManager &data_manager);
