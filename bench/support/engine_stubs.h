#pragma once

#include "core/tracker.h"
#include "core/tracker_services.h"
#include "platform/fake/fake_platform.h"
#include "utils/data_protector.h"

#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

// The engine's storage for a page that reads none of it (the dashboard's pass
// reads storage itself): every call does nothing and answers empty.
class NoStorage final : public TrackerStorage
{
public:
    void add_session_data(const SessionRecord &) override {}
    void flush() override {}
    std::map<int, QString> get_habit_profile(int) override { return {}; }
    std::vector<TrackerTask> get_all_tasks_with_time() override { return {}; }
    void log_audit_event(const QString &, const QString &) override {}
    std::vector<TimelineEntry> get_today_data() override { return {}; }
    double get_period_productive_sec(const QString &, const QString &) override { return 0; }
};

// A classifier that leaves every window unclassified.
class NoClassifier final : public TrackerClassifier
{
public:
    WindowClassification classify(const WindowInfo &) override { return {}; }
    bool uses_ml() override { return false; }
};

// A clock that stays at one moment.
class FixedClock final : public TrackerClock
{
public:
    explicit FixedClock(const LocalDateTime &at) : at_(at) {}
    LocalDateTime now() override { return at_; }
    double epoch_seconds() override { return 0; }

private:
    LocalDateTime at_;
};

// The engine a benchmark drives: over `storage` and `classifier`, the fake
// platform unless `platform` is given, the benchmarks' own protector, and
// `clock` (the system clock when null). All must outlive the engine.
inline std::unique_ptr<Tempovia> bench_engine(TrackerStorage &storage, TrackerClassifier &classifier,
                                              TrackerClock *clock = nullptr,
                                              std::shared_ptr<platform::PlatformServices> platform = nullptr)
{
    Tempovia::Services s;
    s.storage = &storage;
    s.classifier = &classifier;
    s.platform = platform ? std::move(platform) : std::make_shared<platform::FakePlatform>();
    s.protector = std::make_shared<const DataProtector>(std::optional<QString>(QStringLiteral("bench")));
    s.clock = clock;
    return std::make_unique<Tempovia>(s);
}
