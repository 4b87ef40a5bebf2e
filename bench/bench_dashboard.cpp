// The dashboard's live pass as it runs once a second, without the blocks that
// only run while Today is shown: the record kept, the live card, the three
// timelines handed 2,000 sessions of today, and the heat map with its 14-day
// query on the synthetic year, encrypted. Beside it, for scale, the heat
// map's query alone on the same database. Each is timed over 200 passes; the
// run ends with the median and the slowest pass of each against the targets
// (a pass: median under 5 ms, slowest under 16 ms).
#include "core/classifier.h"
#include "core/current_stats.h"
#include "core/data_manager.h"
#include "core/tracker.h"
#include "core/tracker_wiring.h"
#include "platform/fake/fake_platform.h"
#include "support/dashboard_world.h"
#include "support/gui_bench_main.h"
#include "support/query_year.h"
#include "support/timed.h"
#include "support/timeline_day.h"
#include "ui/app_context.h"
#include "ui/pages/dashboard_page.h"
#include "ui/widgets/activity_timeline.h"
#include "ui/widgets/project_timeline_widget.h"
#include "ui/widgets/task_timeline_widget.h"
#include "utils/config_manager.h"
#include "utils/paths.h"
#include "utils/data_protector.h"

#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QTemporaryDir>

#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kPasses = 200;
const QString kPassword = QStringLiteral("bench-password");

// The encrypted year, the settings, an engine and the page.
struct Setup : DashboardWorld
{
    Setup()
    {
        place_cached_database(cached_synthetic_database(year, kPassword), get_data_dir(),
                              QStringLiteral("activity_data.db"));
        open_storage(kPassword);
        config = std::make_unique<ConfigManager>();
        config->set_projects(ConfigManager::json{{"Проект 1", {{"keywords", {"p1"}}, {"budget", 0}}},
                                                 {"Проект 2", {{"keywords", {"p2"}}, {"budget", 0}}}});
        start_engine();
        page = std::make_unique<DashboardPage>(*context);
        // The week shown: the pass without the Today blocks.
        page->findChild<QButtonGroup *>(QStringLiteral("period_group"))->button(1)->setChecked(true);
        page->resize(1000, 1400);
        page->show();
        // Every card now, not in the step after the first picture.
        page->finish_build();

        SyntheticDay day;
        day.date = today;
        stats.today_sessions = synthetic_day(day);
        RunningSession session;
        session.session_id = QStringLiteral("sess_1");
        session.start_time = stats.today_sessions.back().start_time;
        session.window_info.app_name = "code.exe";
        session.window_info.window_title = "dashboard_live.cpp - Tempovia - Visual Studio Code";
        session.window_info.app_path = "C:\\Program Files\\Microsoft VS Code\\Code.exe";
        session.category = QStringLiteral("разработка");
        session.productive = true;
        session.confidence = 0.8;
        session.classifier = QStringLiteral("ML");
        session.project = QStringLiteral("Проект 1");
        session.task_hint = QStringLiteral("Экран входа");
        session.duration = 1234;
        stats.current_session = session;
        stats.active_task_title = QStringLiteral("Экран входа");
    }
};

// Made on first use; gone before the application object (its widgets with it).
std::unique_ptr<Setup> &setup_holder()
{
    static std::unique_ptr<Setup> s;
    return s;
}

Setup &setup()
{
    if (!setup_holder())
        setup_holder() = std::make_unique<Setup>();
    return *setup_holder();
}

struct Figure
{
    double median_ms = 0;
    double max_ms = 0;
};

std::map<std::string, Figure> &figures()
{
    static std::map<std::string, Figure> f;
    return f;
}

template <class Body>
void timed(benchmark::State &state, const std::string &name, Body &&body)
{
    // The repaints the pass asked for run outside the timing, as the event
    // loop runs them between passes.
    std::vector<double> ms = time_passes(state, body, [&] { run_events_untimed(state); });
    std::sort(ms.begin(), ms.end());
    figures()[name] = {ms[ms.size() / 2], ms.back()};
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["max_ms"] = ms.back();
}

void BM_DashboardPass_2000Today_EncryptedYear(benchmark::State &state)
{
    Setup &s = setup();
    timed(state, "pass without the Today blocks", [&] {
        s.page->update_dashboard_start(s.stats);
        s.page->update_dashboard_rest(s.stats);
    });
    state.counters["entries"] = static_cast<double>(s.stats.today_sessions.size());
}
BENCHMARK(BM_DashboardPass_2000Today_EncryptedYear)->Iterations(kPasses)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_HeatmapQuery_14Days_EncryptedYear(benchmark::State &state)
{
    Setup &s = setup();
    std::size_t days = 0;
    timed(state, "heat-map query alone", [&] {
        const auto stats = s.storage->get_daily_stats(14);
        days = stats.size();
        benchmark::DoNotOptimize(days);
    });
    state.counters["days"] = static_cast<double>(days);
}
BENCHMARK(BM_HeatmapQuery_14Days_EncryptedYear)->Iterations(kPasses)->UseManualTime()->Unit(benchmark::kMillisecond);

// The pass's parts, to see where its time goes.
void BM_DashboardParts(benchmark::State &state)
{
    Setup &s = setup();
    switch (state.range(0)) {
    case 0: {
        auto *strip = s.page->findChild<ActivityTimeline *>(QStringLiteral("timeline"));
        auto *projects = s.page->findChild<ProjectTimelineWidget *>(QStringLiteral("project_timeline"));
        auto *tasks = s.page->findChild<TaskTimelineWidget *>(QStringLiteral("task_timeline"));
        timed(state, "part: three timelines", [&] {
            strip->set_data(s.stats.today_sessions);
            projects->set_data(s.stats.today_sessions, {});
            tasks->set_data(s.stats.today_sessions);
        });
    } break;
    case 1:
        timed(state, "part: heat map", [&] { s.page->update_heatmap(); });
        break;
    }
}
BENCHMARK(BM_DashboardParts)->Arg(0)->Arg(1)->Iterations(kPasses)->UseManualTime()->Unit(benchmark::kMillisecond);

void print_table()
{
    const auto pass = figures().find("pass without the Today blocks");
    const auto query = figures().find("heat-map query alone");
    std::printf("\n%-32s %10s %10s %14s\n", "figure (200 passes)", "median ms", "max ms", "target ms");
    if (pass != figures().end())
        std::printf("%-32s %10.3f %10.3f %14s  %s\n", pass->first.c_str(), pass->second.median_ms,
                    pass->second.max_ms, "5 / 16",
                    pass->second.median_ms < 5 && pass->second.max_ms < 16 ? "ok" : "OVER");
    if (query != figures().end())
        std::printf("%-32s %10.3f %10.3f %14s\n", query->first.c_str(), query->second.median_ms,
                    query->second.max_ms, "-");
    for (const auto &[name, f] : figures())
        if (name.rfind("part: ", 0) == 0)
            std::printf("%-32s %10.3f %10.3f %14s\n", name.c_str(), f.median_ms, f.max_ms, "-");
    std::printf("(the pass holds the query: card, 3 timelines of 2,000 entries, 14 cells)\n");
}

} // namespace

int main(int argc, char **argv)
{
    return run_gui_benchmarks(
        argc, argv,
        [] {
            print_table();
            setup_holder().reset();
        });
}
