// A click on a sidebar button in the program's main window over the synthetic
// year (250,000 sessions), every page built and opened once, the tracker
// thread running: each page but the dashboard chosen again (from the
// dashboard) with nothing stored in between, timed as the GUI thread spends
// it: the selection and the events it queued (layout, paint), until the
// event loop is idle. A reload that runs off the GUI thread is not counted
// here; its arrival is timed apart (`analytics / after a change`: the
// selection after a stored session, and `analytics / reload arrives`: the
// fill of the table when the background read answers; the same for the
// boards after a task was renamed).
//
// Baseline in the same run: a window of the same size whose page stack
// switches between a label and a 30 x 5 table. Target: 16 ms (one frame).
#include "core/data_manager.h"
#include "core/session_record.h"
#include "core/storage/task_store.h"
#include "support/gui_bench_main.h"
#include "support/timed.h"
#include "support/year_window.h"
#include "ui/app_context.h"
#include "ui/background_jobs.h"
#include "ui/main_window.h"
#include "ui/pages/analytics_page.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QStackedWidget>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kIterations = 20;
constexpr double kTargetMs = 16.0;

std::unique_ptr<YearWindow> &window_slot()
{
    static std::unique_ptr<YearWindow> w;
    return w;
}

// Waits (untimed) until the background jobs of the pages have answered.
void drain_jobs(YearWindow &w)
{
    for (int i = 0; i < 400; ++i) {
        settle_with_deletions();
        if (w.context->jobs().running() == 0)
            break;
        QThread::msleep(5);
    }
    settle_with_deletions();
}

YearWindow &the_window()
{
    std::unique_ptr<YearWindow> &w = window_slot();
    if (!w) {
        const SyntheticYear year = SyntheticYear::of_days(365);
        w = std::make_unique<YearWindow>(year, std::nullopt);
        // Every page opened once, as a user who has looked around; the
        // analytics page shows its default period (the last week).
        for (int i = 0; i < ShellActions::PAGE_COUNT; ++i) {
            w->window->on_menu_click(i);
            drain_jobs(*w);
        }
        w->window->on_menu_click(ShellActions::PAGE_DASHBOARD);
        drain_jobs(*w);
    }
    return *w;
}

std::map<std::string, double> &medians()
{
    static std::map<std::string, double> m;
    return m;
}

double median_of(std::vector<double> ms)
{
    std::nth_element(ms.begin(), ms.begin() + ms.size() / 2, ms.end());
    return ms[ms.size() / 2];
}

const char *page_name(int page)
{
    static const char *const names[] = {"dashboard", "analytics", "goals", "rules",
                                        "projects",  "tasks",     "matrix", "gantt"};
    return names[page];
}

// One selection after a change: the selection and the events it queued
// (the iteration's time), then, apart, the GUI thread's share of the answer
// arriving from the background.
void time_selection(YearWindow &w, int page, benchmark::State &state, std::vector<double> &selection,
                    std::vector<double> &arrival)
{
    const auto t0 = std::chrono::steady_clock::now();
    w.window->on_menu_click(page);
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    secs += settle_with_deletions();
    selection.push_back(secs * 1000);
    state.SetIterationTime(secs);
    double gui = 0;
    for (int i = 0; i < 400 && w.context->jobs().running() > 0; ++i) {
        QThread::msleep(2);
        gui += settle_with_deletions();
    }
    gui += settle_with_deletions();
    arrival.push_back(gui * 1000);
}

void BM_Switch(benchmark::State &state)
{
    YearWindow &w = the_window();
    const int page = int(state.range(0));
    std::vector<double> ms, calls;
    for (auto _ : state) {
        w.window->on_menu_click(ShellActions::PAGE_DASHBOARD);
        drain_jobs(w);
        const auto t0 = std::chrono::steady_clock::now();
        w.window->on_menu_click(page);
        double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        calls.push_back(secs * 1000);
        secs += settle_with_deletions();
        state.SetIterationTime(secs);
        ms.push_back(secs * 1000);
        drain_jobs(w);
    }
    medians()[std::string("switch / ") + page_name(page)] = median_of(ms);
    state.counters["median_ms"] = median_of(ms);
    state.counters["call_ms"] = median_of(calls); // the selection alone, without the events it queued
}

// The analytics page chosen after a session was stored: the selection itself,
// then (apart) the arrival of the background read that fills the table.
void BM_AnalyticsAfterChange(benchmark::State &state)
{
    YearWindow &w = the_window();
    std::vector<double> selection, arrival;
    int n = 0;
    for (auto _ : state) {
        w.window->on_menu_click(ShellActions::PAGE_DASHBOARD);
        drain_jobs(w);
        const LocalDateTime at(LocalDateTime::now().date(), QTime(0, 0).addSecs(n++));
        SessionRecord record;
        record.timestamp = at.to_iso();
        record.start_time = at.to_iso();
        record.end_time = at.to_iso();
        record.date_str = at.date_str();
        record.time_str = at.format(QStringLiteral("HH:mm:ss"));
        record.session_id = QStringLiteral("bench-%1").arg(n);
        record.app_name = QStringLiteral("bench.exe");
        record.window_title = QStringLiteral("a stored change");
        record.duration = 5;
        record.category = QStringLiteral("Работа");
        record.productive = QStringLiteral("Да");
        w.dm->add_session_data(record);
        w.dm->flush();
        drain_jobs(w); // sessionsChanged reaches the page
        time_selection(w, ShellActions::PAGE_ANALYTICS, state, selection, arrival);
    }
    medians()["analytics / after a change"] = median_of(selection);
    medians()["analytics / reload arrives"] = median_of(arrival);
    state.counters["selection_ms"] = median_of(selection);
    state.counters["arrival_ms"] = median_of(arrival);
}

// A board page chosen after one task was renamed (each time anew): the
// selection and the events it queued, then (apart) the GUI thread's share of
// whatever the selection left to arrive from the background.
void BM_BoardAfterChange(benchmark::State &state)
{
    YearWindow &w = the_window();
    const int page = int(state.range(0));
    TaskStore *store = w.context->tasks();
    const std::vector<TaskRecord> tasks = store->get_all_tasks_with_time();
    const auto open = std::find_if(tasks.begin(), tasks.end(), [](const TaskRecord &t) { return t.status != "done"; });
    std::vector<double> selection, arrival;
    int n = 0;
    for (auto _ : state) {
        w.window->on_menu_click(ShellActions::PAGE_DASHBOARD);
        drain_jobs(w);
        // A full update: every field as it was, the title renamed (a partial
        // update writes only the links, the priority and the end).
        TaskDetails details;
        details.title = open->title + QStringLiteral(" (%1)").arg(++n);
        details.project = open->project;
        details.keyword = open->keyword;
        details.estimate_sec = open->estimate_sec;
        details.description = open->description;
        details.checklist = open->checklist;
        details.tags = open->tags;
        details.start_date = open->start_date;
        details.end_date = open->end_date;
        details.depends_on = open->depends_on;
        details.priority = open->priority;
        store->update_task_details(open->id, details, false);
        drain_jobs(w); // tasksChanged reaches the pages
        time_selection(w, page, state, selection, arrival);
    }
    medians()[std::string(page_name(page)) + " / after a change"] = median_of(selection);
    medians()[std::string(page_name(page)) + " / reload arrives"] = median_of(arrival);
    state.counters["selection_ms"] = median_of(selection);
    state.counters["arrival_ms"] = median_of(arrival);
}

// A window of the same size with a page stack of a label and a 30 x 5 table.
void BM_BareStackSwitch(benchmark::State &state)
{
    QWidget window;
    window.resize(1200, 850);
    auto *layout = new QVBoxLayout(&window);
    auto *stack = new QStackedWidget(&window);
    layout->addWidget(stack);
    stack->addWidget(new QLabel(QStringLiteral("Обзор")));
    auto *table = new QTableWidget(30, 5);
    for (int r = 0; r < 30; ++r)
        for (int c = 0; c < 5; ++c)
            table->setItem(r, c, new QTableWidgetItem(QStringLiteral("ячейка %1.%2").arg(r).arg(c)));
    stack->addWidget(table);
    window.show();
    settle_with_deletions();
    std::vector<double> ms;
    for (auto _ : state) {
        stack->setCurrentIndex(0);
        settle_with_deletions();
        const auto t0 = std::chrono::steady_clock::now();
        stack->setCurrentIndex(1);
        double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        secs += settle_with_deletions();
        state.SetIterationTime(secs);
        ms.push_back(secs * 1000);
    }
    medians()["bare stack / 30 x 5 table"] = median_of(ms);
    state.counters["median_ms"] = median_of(ms);
}

BENCHMARK(BM_BareStackSwitch)->Iterations(kIterations)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Switch)
    ->ArgName("page")
    ->DenseRange(ShellActions::PAGE_ANALYTICS, ShellActions::PAGE_COUNT - 1)
    ->Iterations(kIterations)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalyticsAfterChange)->Iterations(kIterations)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoardAfterChange)
    ->ArgName("page")
    ->Arg(ShellActions::PAGE_TASKS)
    ->Arg(ShellActions::PAGE_MATRIX)
    ->Arg(ShellActions::PAGE_GANTT)
    ->Iterations(kIterations)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void print_table()
{
    const auto base = medians().find("bare stack / 30 x 5 table");
    if (base == medians().end())
        return;
    std::printf("\n%-30s %10s %10s %8s %10s\n", "figure (median, GUI thread)", "ms", "baseline", "ratio", "target");
    for (const auto &[name, ms] : medians()) {
        if (name == base->first)
            continue;
        std::printf("%-30s %10.2f %10.2f %7.1fx %10.1f  %s\n", name.c_str(), ms, base->second, ms / base->second,
                    kTargetMs, ms <= kTargetMs ? "ok" : "OVER");
    }
    std::printf("(baseline: %s; the selection plus the events it queued, until the loop is idle)\n",
                base->first.c_str());
}

} // namespace

int main(int argc, char **argv)
{
    return run_gui_benchmarks(
        argc, argv,
        [] {
            print_table();
            window_slot().reset();
        },
        true);
}
