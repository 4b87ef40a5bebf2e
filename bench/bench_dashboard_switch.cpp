// The sidebar's switch to the dashboard in the program's main window over the
// synthetic year (250,000 sessions), every page built and opened once: from
// the goals page, after a statistics pass that came while the dashboard was
// away (so the switch runs its catch-up), and again with nothing new since it
// was last shown. Each is timed as the user waits for it: the click and the
// events it queued (the paint included), until the event loop is idle.
// Baseline in the same run: a window of the same size whose stacked page
// with a 30 x 5 table is switched to the same way. Target: 16 ms (a frame).
#include "core/current_stats.h"
#include "support/gui_bench_main.h"
#include "support/timeline_day.h"
#include "support/timed.h"
#include "support/year_window.h"
#include "ui/main_window.h"
#include "ui/shell_actions.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kIterations = 40;
constexpr double kTargetMs = 16.0;

std::unique_ptr<YearWindow> &window_slot()
{
    static std::unique_ptr<YearWindow> w;
    return w;
}

SyntheticYear the_year() { return SyntheticYear::of_days(365); }

YearWindow &the_window()
{
    std::unique_ptr<YearWindow> &w = window_slot();
    if (!w) {
        w = std::make_unique<YearWindow>(the_year(), std::nullopt);
        for (int i = 0; i < ShellActions::PAGE_COUNT; ++i) {
            w->window->on_menu_click(i);
            QCoreApplication::processEvents();
        }
    }
    return *w;
}

// A record of today as the engine sends it: ~700 sessions and a running one.
CurrentStats today_record(int seconds)
{
    static const std::vector<TimelineEntry> day = [] {
        SyntheticDay d;
        d.sessions = 700;
        d.date = the_year().last_day;
        return synthetic_day(d);
    }();
    CurrentStats stats;
    stats.today_sessions = day;
    RunningSession session;
    session.session_id = QStringLiteral("sess_1");
    session.start_time = day.back().start_time;
    session.window_info.app_name = "code.exe";
    session.window_info.window_title = "dashboard_live.cpp - Tempovia - Visual Studio Code";
    session.category = QStringLiteral("разработка");
    session.productive = true;
    session.duration = seconds;
    stats.current_session = session;
    stats.productive_time = 5 * 3600 + seconds;
    stats.unproductive_time = 3600;
    stats.efficiency = 83.3;
    return stats;
}

// The bare stack: two sidebar buttons and a page with a 30 x 5 table.
struct BareStack
{
    BareStack()
    {
        window.resize(1200, 850);
        auto *layout = new QHBoxLayout(&window);
        auto *side = new QVBoxLayout;
        first_button = new QPushButton(QStringLiteral("Первая"));
        table_button = new QPushButton(QStringLiteral("Таблица"));
        side->addWidget(first_button);
        side->addWidget(table_button);
        side->addStretch();
        layout->addLayout(side);
        stack = new QStackedWidget;
        stack->addWidget(new QWidget);
        auto *table = new QTableWidget(30, 5);
        for (int r = 0; r < 30; ++r)
            for (int c = 0; c < 5; ++c)
                table->setItem(r, c, new QTableWidgetItem(QStringLiteral("ячейка %1:%2").arg(r).arg(c)));
        stack->addWidget(table);
        layout->addWidget(stack, 1);
        QObject::connect(first_button, &QPushButton::clicked, stack, [this] { stack->setCurrentIndex(0); });
        QObject::connect(table_button, &QPushButton::clicked, stack, [this] { stack->setCurrentIndex(1); });
        window.show();
    }
    QWidget window;
    QStackedWidget *stack = nullptr;
    QPushButton *first_button = nullptr;
    QPushButton *table_button = nullptr;
};

std::map<std::string, double> &medians()
{
    static std::map<std::string, double> m;
    return m;
}

double settle()
{
    const auto t0 = std::chrono::steady_clock::now();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Times `body` and the events it queued; `before` runs untimed first.
template <class Before, class Body>
void timed(benchmark::State &state, const std::string &name, Before &&before, Body &&body)
{
    std::vector<double> ms;
    for (auto _ : state) {
        state.PauseTiming();
        before();
        settle();
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        body();
        double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        secs += settle();
        state.SetIterationTime(secs);
        ms.push_back(secs * 1000);
    }
    keep_median(state, medians(), name, std::move(ms));
}

// Made on first use; gone before the application (report).
std::unique_ptr<BareStack> &bare_slot()
{
    static std::unique_ptr<BareStack> b;
    return b;
}

void BM_BareStackSwitch(benchmark::State &state)
{
    if (!bare_slot())
        bare_slot() = std::make_unique<BareStack>();
    BareStack &bare = *bare_slot();
    timed(state, "bare stack: 30 x 5 table", [&] { bare.first_button->click(); }, [&] { bare.table_button->click(); });
}
BENCHMARK(BM_BareStackSwitch)->Iterations(kIterations)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DashboardSwitch(benchmark::State &state)
{
    YearWindow &w = the_window();
    const bool with_pass = state.range(0) == 1;
    int second = 0;
    timed(
        state, with_pass ? "dashboard, a pass came meanwhile" : "dashboard, nothing new",
        [&] {
            w.window->on_menu_click(ShellActions::PAGE_GOALS);
            // The tracker's pass while the goals page shows.
            if (with_pass)
                w.window->update_dashboard(today_record(600 + ++second));
        },
        [&] { w.window->on_menu_click(ShellActions::PAGE_DASHBOARD); });
}
BENCHMARK(BM_DashboardSwitch)->ArgName("pass")->Arg(1)->Arg(0)->Iterations(kIterations)->UseManualTime()->Unit(
    benchmark::kMillisecond);

void print_table()
{
    const auto base = medians().find("bare stack: 30 x 5 table");
    std::printf("\n%-36s %10s %12s %8s %10s\n", "switch (median, a year)", "ms", "baseline ms", "ratio", "target ms");
    for (const auto &[name, ms] : medians()) {
        if (name.rfind("dashboard", 0) != 0 || base == medians().end())
            continue;
        std::printf("%-36s %10.2f %12.2f %7.1fx %10.1f  %s\n", name.c_str(), ms, base->second, ms / base->second,
                    kTargetMs, ms <= kTargetMs ? "ok" : "OVER");
    }
    std::printf("(baseline: a window of the same size switching its stack to a 30 x 5 table)\n");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    return run_gui_benchmarks(argc, argv, [] {
        print_table();
        window_slot().reset();
        bare_slot().reset();
    });
}
