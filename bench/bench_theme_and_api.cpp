// The theme button and the local API card's start and stop in the program's
// main window over the synthetic year (250,000 sessions), every page built
// and opened once, the tracker thread running:
//  - toggle_theme on the analytics page showing 30 days (2,000 journal rows,
//    reloaded by the switch; target under 400 ms) and on the dashboard
//    (target under 200 ms), each timed as the user waits for it: the call
//    and the events it queued (the pages that follow the look's change
//    signal), until the event loop is idle. Baselines in the same run: the
//    application's look alone (style, palette and global style sheet put on
//    every widget, as the switch's own step does) and, for the analytics
//    page, its journal reload alone;
//  - the local REST server started and stopped through the frame, as the
//    card's box does (target under 50 ms each), beside the server object
//    started and stopped on its own.
#include "api/local_api_server.h"
#include "core/data_manager.h"
#include "support/gui_bench_main.h"
#include "support/timed.h"
#include "support/year_window.h"
#include "ui/app_context.h"
#include "ui/main_window.h"
#include "ui/pages/analytics_page.h"
#include "utils/config_manager.h"

#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include <QApplication>
#include <QDateEdit>
#include <QTableWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kThemeIterations = 20;
constexpr int kApiIterations = 50;

// Built on the first use; gone before the application.
std::unique_ptr<YearWindow> &window_slot()
{
    static std::unique_ptr<YearWindow> w;
    return w;
}

YearWindow &the_window()
{
    std::unique_ptr<YearWindow> &w = window_slot();
    if (!w) {
        const SyntheticYear year = SyntheticYear::of_days(365);
        w = std::make_unique<YearWindow>(year, std::nullopt);
        // Every page opened once, as a user who has looked around.
        for (int i = 0; i < ShellActions::PAGE_COUNT; ++i) {
            w->window->on_menu_click(i);
            QCoreApplication::processEvents();
        }
        auto *analytics = qobject_cast<AnalyticsPage *>(w->window->page_at(ShellActions::PAGE_ANALYTICS));
        analytics->date_from->setDate(year.last_day.addDays(-29));
        analytics->date_to->setDate(year.last_day);
        analytics->load_journal();
        QCoreApplication::processEvents();
    }
    return *w;
}

std::map<std::string, double> &medians()
{
    static std::map<std::string, double> m;
    return m;
}

// Times `body` (and, when `with_events`, the events it queued) per iteration;
// keeps the median.
template <class Body>
void timed(benchmark::State &state, const std::string &name, bool with_events, Body &&body)
{
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        body();
        double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const double events = settle_with_deletions();
        if (with_events)
            secs += events;
        state.SetIterationTime(secs);
        ms.push_back(secs * 1000);
    }
    keep_median(state, medians(), name, std::move(ms));
}

const char *page_name(int page)
{
    static const char *const names[] = {"dashboard", "analytics", "goals", "rules",
                                        "projects",  "tasks",     "matrix", "gantt"};
    return names[page];
}

void BM_ToggleTheme(benchmark::State &state)
{
    YearWindow &w = the_window();
    const int page = int(state.range(0));
    w.window->on_menu_click(page);
    settle_with_deletions();
    timed(state, std::string("toggle_theme / ") + page_name(page), true, [&] { w.window->toggle_theme(); });
    auto *analytics = qobject_cast<AnalyticsPage *>(w.window->page_at(ShellActions::PAGE_ANALYTICS));
    state.counters["journal_rows"] = analytics->log_table->rowCount();
}

void BM_LookAlone(benchmark::State &state)
{
    YearWindow &w = the_window();
    const int page = int(state.range(0));
    w.window->on_menu_click(page);
    settle_with_deletions();
    timed(state, std::string("look alone / ") + page_name(page), true,
          [&] { w.context->set_theme(!w.context->is_dark()); });
}

void BM_JournalReload(benchmark::State &state)
{
    YearWindow &w = the_window();
    w.window->on_menu_click(ShellActions::PAGE_ANALYTICS);
    settle_with_deletions();
    auto *analytics = qobject_cast<AnalyticsPage *>(w.window->page_at(ShellActions::PAGE_ANALYTICS));
    timed(state, "journal reload / analytics", true, [&] { analytics->load_journal(); });
    state.counters["journal_rows"] = analytics->log_table->rowCount();
}

BENCHMARK(BM_LookAlone)->ArgName("page")->Arg(ShellActions::PAGE_DASHBOARD)->Arg(ShellActions::PAGE_ANALYTICS)
    ->Iterations(kThemeIterations)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JournalReload)->Iterations(kThemeIterations)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToggleTheme)->ArgName("page")->Arg(ShellActions::PAGE_DASHBOARD)->Arg(ShellActions::PAGE_ANALYTICS)->Arg(ShellActions::PAGE_TASKS)
    ->Iterations(kThemeIterations)->UseManualTime()->Unit(benchmark::kMillisecond);

// ------------------------------------------------------------------ local API

// A loopback port that is free now: the one the system gives a server on port 0.
int free_port(YearWindow &w)
{
    LocalAPIServer probe(w.engine.get(), w.dm.get(), w.config.get(), 0);
    if (!probe.start())
        throw std::runtime_error("no loopback port");
    const int port = probe.port;
    probe.stop();
    return port;
}

// Started and stopped through the frame (the card's box), each timed apart.
void BM_ApiThroughFrame(benchmark::State &state)
{
    YearWindow &w = the_window();
    w.config->set_local_api_port(free_port(w));
    std::vector<double> starts, stops;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        w.window->start_local_api();
        auto t1 = std::chrono::steady_clock::now();
        if (!w.window->local_api_running())
            state.SkipWithError("the server did not start");
        w.window->stop_local_api();
        auto t2 = std::chrono::steady_clock::now();
        starts.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        stops.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
        state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
        settle_with_deletions();
    }
    std::nth_element(starts.begin(), starts.begin() + starts.size() / 2, starts.end());
    std::nth_element(stops.begin(), stops.begin() + stops.size() / 2, stops.end());
    medians()["API start / frame"] = starts[starts.size() / 2];
    medians()["API stop / frame"] = stops[stops.size() / 2];
    state.counters["start_ms"] = starts[starts.size() / 2];
    state.counters["stop_ms"] = stops[stops.size() / 2];
}

// The server object alone, no frame, no log line.
void BM_ApiServerAlone(benchmark::State &state)
{
    YearWindow &w = the_window();
    const int port = free_port(w);
    std::vector<double> starts, stops;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        LocalAPIServer server(w.engine.get(), w.dm.get(), w.config.get(), port);
        if (!server.start())
            state.SkipWithError("the server did not start");
        auto t1 = std::chrono::steady_clock::now();
        server.stop();
        auto t2 = std::chrono::steady_clock::now();
        starts.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        stops.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
        state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
    }
    std::nth_element(starts.begin(), starts.begin() + starts.size() / 2, starts.end());
    std::nth_element(stops.begin(), stops.begin() + stops.size() / 2, stops.end());
    medians()["API start / server alone"] = starts[starts.size() / 2];
    medians()["API stop / server alone"] = stops[stops.size() / 2];
    state.counters["start_ms"] = starts[starts.size() / 2];
    state.counters["stop_ms"] = stops[stops.size() / 2];
}

BENCHMARK(BM_ApiServerAlone)->Iterations(kApiIterations)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApiThroughFrame)->Iterations(kApiIterations)->UseManualTime()->Unit(benchmark::kMillisecond);

void print_table()
{
    struct Row
    {
        std::string name;
        std::string baseline;
        double target_ms;
    };
    const Row rows[] = {
        {"toggle_theme / dashboard", "look alone / dashboard", 200.0},
        {"toggle_theme / analytics", "look alone / analytics", 400.0},
        {"toggle_theme / tasks", "look alone / dashboard", 200.0},
        {"toggle_theme / analytics", "journal reload / analytics", 400.0},
        {"API start / frame", "API start / server alone", 50.0},
        {"API stop / frame", "API stop / server alone", 50.0},
    };
    std::printf("\n%-28s %10s   %-28s %10s %10s\n", "figure (median)", "ms", "baseline", "ms", "target ms");
    for (const Row &r : rows) {
        const auto it = medians().find(r.name);
        const auto base = medians().find(r.baseline);
        if (it == medians().end() || base == medians().end())
            continue;
        std::printf("%-28s %10.2f   %-28s %10.2f %10.1f  %s\n", r.name.c_str(), it->second, r.baseline.c_str(),
                    base->second, r.target_ms, it->second < r.target_ms ? "ok" : "OVER");
    }
    std::printf("(theme figures: the call plus the events it queued, until the loop is idle)\n");
}

} // namespace

int main(int argc, char **argv)
{
    return run_gui_benchmarks(
        argc, argv,
        [] {
            print_table();
            std::fflush(stdout);
            window_slot().reset();
        }, /*quiet_log=*/true);
}
