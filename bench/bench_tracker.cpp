// One pass of the tracker thread (probe, window-change step, today's
// statistics) with 2,000 sessions already today, the window in front not
// changing; and the same pass on a window change (classification included).
#include "core/classifier.h"
#include "core/tracker.h"
#include "core/tracker_wiring.h"
#include "platform/fake/fake_platform.h"
#include "support/engine_stubs.h"
#include "utils/data_protector.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <spdlog/spdlog.h>

#include <mutex>

namespace {

// Today's 2,000 stored sessions; nothing else of storage is touched by a pass.
class DayStorage final : public TrackerStorage
{
public:
    explicit DayStorage(int sessions)
    {
        const QDate today = LocalDateTime::now().date();
        LocalDateTime t(today, QTime(0, 0, 1), 0);
        for (int i = 0; i < sessions; ++i) {
            TimelineEntry e;
            e.start_time = t;
            e.duration = 20.0;
            e.end_time = t.add_secs(20);
            t = e.end_time;
            e.productive = i % 3 != 0;
            e.category = e.productive ? QStringLiteral("разработка") : QStringLiteral("видео_развлечения");
            e.project = i % 5 == 0 ? std::optional<QString>(QStringLiteral("Проект")) : std::nullopt;
            e.window_info.app_name = e.productive ? "code.exe" : "chrome.exe";
            e.window_info.window_title = "window " + std::to_string(i);
            today_.push_back(e);
        }
    }
    void add_session_data(const SessionRecord &) override {}
    void flush() override {}
    std::map<int, QString> get_habit_profile(int) override { return {}; }
    std::vector<TrackerTask> get_all_tasks_with_time() override { return {}; }
    void log_audit_event(const QString &, const QString &) override {}
    std::vector<TimelineEntry> get_today_data() override { return today_; }
    double get_period_productive_sec(const QString &, const QString &) override { return 0; }

private:
    std::vector<TimelineEntry> today_;
};

struct Bench
{
    Bench()
        : quiet((spdlog::set_level(spdlog::level::warn), 0)),
          storage(2000),
          platform(std::make_shared<platform::FakePlatform>()),
          classifier(rules_dir.filePath("rules.json")),
          adapter(classifier)
    {
        platform->set_idle_seconds(0.5);
        platform::FakePlatform::Window w;
        w.pid = 100;
        w.title = "tracker.cpp - Tempovia - Visual Studio Code";
        w.app_name = "code.exe";
        w.app_path = "/usr/bin/code";
        platform->set_foreground(w);
        engine = bench_engine(storage, adapter, nullptr, platform);
        engine->start_tracking();
        engine->check_window_change();
    }

    int quiet;
    QTemporaryDir rules_dir;
    DayStorage storage;
    std::shared_ptr<platform::FakePlatform> platform;
    MLCategoryClassifier classifier;
    ClassifierTrackerAdapter adapter;
    std::unique_ptr<Tempovia> engine;
};

void BM_TrackerPass_SameWindow_2000Today(benchmark::State &state)
{
    Bench b;
    std::size_t entries = 0;
    for (auto _ : state) {
        b.engine->check_window_change();
        const CurrentStats stats = b.engine->get_current_stats();
        entries = stats.today_sessions.size();
        benchmark::DoNotOptimize(stats.efficiency);
    }
    state.counters["entries"] = static_cast<double>(entries);
}
BENCHMARK(BM_TrackerPass_SameWindow_2000Today)
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_TrackerPass_WindowChange_2000Today(benchmark::State &state)
{
    Bench b;
    int i = 0;
    platform::FakePlatform::Window w;
    w.pid = 200;
    w.app_name = "chrome.exe";
    for (auto _ : state) {
        w.title = "Tab " + std::to_string(++i) + " - Google Chrome";
        b.platform->set_foreground(w);
        b.engine->check_window_change();
        const CurrentStats stats = b.engine->get_current_stats();
        benchmark::DoNotOptimize(stats.efficiency);
    }
}
BENCHMARK(BM_TrackerPass_WindowChange_2000Today)
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
