// The dashboard's figures on the synthetic year, encrypted, with 2,000
// sessions stored today and 100 finished tasks: the whole live pass with
// Today shown (rings, metrics and insights from the figures kept from
// storage, the achievement and limit checks, the tray line; target 2 ms
// median, 8 ms slowest) beside the same pass with the week shown, the pass
// with the page off screen, and the first pass after a storage change (the
// three queries read again); the three queries of Today one by one; and the
// week and the month view. Each is timed over its passes; the run ends with a table of
// the medians against the targets.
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
#include "ui/achievements.h"
#include "ui/app_context.h"
#include "ui/category_limit_alerts.h"
#include "ui/pages/dashboard_page.h"
#include "utils/config_manager.h"
#include "utils/paths.h"
#include "utils/data_protector.h"

#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

const QString kPassword = QStringLiteral("bench-password");

struct Setup : DashboardWorld
{
    Setup()
    {
        // A copy of its own: today's sessions are added to it.
        const QString db = QDir(get_data_dir()).filePath(QStringLiteral("activity_data.db"));
        QFile::copy(cached_synthetic_database(year, kPassword), db);
        open_storage(kPassword);
        const QString today_str = today.toString(QStringLiteral("yyyy-MM-dd"));
        const auto stored_today = [&] { return storage->get_log_for_period(today_str, today_str, 100000).size(); };
        // Today's day of the history is filled up to 2,000 sessions; the
        // synthetic days run on past midnight, so only the sessions that end
        // today count, and further days of other seeds follow until enough did.
        int missing = 2000 - static_cast<int>(stored_today());
        for (std::uint64_t seed = 77; missing > 0; ++seed) {
            SyntheticYear extra;
            extra.days = 1;
            extra.last_day = today;
            extra.sessions = missing;
            extra.tasks = 0;
            extra.finished_tasks = 0;
            extra.seed = seed;
            SyntheticSessions more(extra);
            SessionRecord r;
            while (missing > 0 && more.next(r)) {
                if (r.date_str != today_str)
                    continue;
                storage->add_session_data(r);
                --missing;
            }
        }
        storage->flush();
        today_rows = stored_today();

        config = std::make_unique<ConfigManager>();
        config->set_category_limits(ConfigManager::json::parse(
            R"({"cat_3": {"limit_min": 30, "days": [0,1,2,3,4,5,6], "all_day": true, "start_time": "09:00", "end_time": "18:00"}})"));
        config->set_deep_work_categories(ConfigManager::json::array({"cat_1", "cat_2"}));
        start_engine();
        page = std::make_unique<DashboardPage>(*context);
        achievements = std::make_unique<Achievements>(*context);
        achievements->set_strip(page->findChild<QWidget *>(QStringLiteral("achievements_container")));
        limits = std::make_unique<CategoryLimitAlerts>(*context);
        page->set_gamification(achievements.get(), limits.get());
        page->resize(1000, 1400);
        page->show();

        SyntheticDay day;
        day.date = today;
        stats.today_sessions = synthetic_day(day);
        RunningSession session;
        session.session_id = QStringLiteral("sess_1");
        session.start_time = stats.today_sessions.back().start_time;
        session.window_info.app_name = "code.exe";
        session.window_info.window_title = "dashboard_today.cpp - Tempovia - Visual Studio Code";
        session.category = QStringLiteral("разработка");
        session.productive = true;
        session.duration = 1234;
        stats.current_session = session;
        stats.productive_time = 5 * 3600;
        stats.unproductive_time = 3600;
        stats.efficiency = 83.3;
        stats.yesterday_productive_sec = 4 * 3600;
        stats.peak_hour = 10;
        stats.top_time_eater = QStringLiteral("chrome.exe");
        for (int i = 0; i < 12; ++i) {
            stats.category_stats.add(QStringLiteral("cat_%1").arg(i), 1000.0 * (i + 1));
            stats.project_stats.add(QStringLiteral("Проект %1").arg(i), 500.0 * (i + 1));
        }
    }
    ~Setup()
    {
        page.reset();
        achievements.reset();
        limits.reset();
    }

    std::size_t today_rows = 0;
    std::unique_ptr<Achievements> achievements;
    std::unique_ptr<CategoryLimitAlerts> limits;
};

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
    double target_ms = 0;     // 0: a baseline
    double target_max_ms = 0; // 0: the median alone has a target
};

std::vector<std::pair<std::string, Figure>> &figures()
{
    static std::vector<std::pair<std::string, Figure>> f;
    return f;
}

template <class Body>
void timed(benchmark::State &state, const std::string &name, double target_ms, Body &&body,
           double target_max_ms = 0)
{
    std::vector<double> ms = time_passes(state, body, [&] { run_events_untimed(state); });
    std::sort(ms.begin(), ms.end());
    figures().emplace_back(name, Figure{ms[ms.size() / 2], ms.back(), target_ms, target_max_ms});
    state.counters["median_ms"] = ms[ms.size() / 2];
}

void select_period(Setup &s, int id)
{
    s.page->findChild<QButtonGroup *>(QStringLiteral("period_group"))->button(id)->setChecked(true);
}

// 0: Today shown; 1: the week shown (the baseline); 2: Today selected, the
// page off screen (the window in the tray). The record's running session
// grows by a second a pass, as the engine's does.
void BM_Pass(benchmark::State &state)
{
    Setup &s = setup();
    const int mode = static_cast<int>(state.range(0));
    select_period(s, mode == 1 ? 1 : 0);
    if (mode == 2)
        s.page->hide();
    static const char *const kNames[] = {"pass, Today shown", "pass, week shown (baseline)",
                                         "pass, Today, page off screen"};
    CurrentStats stats = s.stats;
    timed(
        state, kNames[mode], mode == 0 ? 2 : 0,
        [&] {
            stats.current_session.edit().duration += 1;
            stats.productive_time += 1;
            s.page->update_dashboard_start(stats);
            s.page->update_dashboard_rest(stats);
        },
        mode == 0 ? 8 : 0);
    if (mode == 2)
        s.page->show();
    state.counters["today_rows"] = static_cast<double>(s.today_rows);
}
BENCHMARK(BM_Pass)->Arg(1)->Arg(0)->Arg(2)->Iterations(100)->UseManualTime()->Unit(benchmark::kMillisecond);

// The first Today pass after storage announced a change: the stored figures
// read again (each iteration announces one).
void BM_PassAfterChange(benchmark::State &state)
{
    Setup &s = setup();
    select_period(s, 0);
    CurrentStats stats = s.stats;
    timed(state, "Today pass after a storage change", 0, [&] {
        // The announcement and the refresh it queues, then the pass.
        Q_EMIT s.context->sessionsChanged();
        QCoreApplication::processEvents();
        stats.current_session.edit().duration += 1;
        s.page->update_dashboard_start(stats);
        s.page->update_dashboard_rest(stats);
    });
}
BENCHMARK(BM_PassAfterChange)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_TodayQueries(benchmark::State &state)
{
    Setup &s = setup();
    const QString day = s.today.toString(QStringLiteral("yyyy-MM-dd"));
    switch (state.range(0)) {
    case 0:
        timed(state, "query: today's advanced metrics", 0, [&] {
            benchmark::DoNotOptimize(s.storage->get_advanced_metrics(day, day, {"cat_1", "cat_2"}, {}));
        });
        break;
    case 1:
        timed(state, "query: planning accuracy", 5, [&] {
            const PlanningAccuracy a = s.storage->get_planning_accuracy();
            state.counters["tasks"] = static_cast<double>(a.total_tasks);
        });
        break;
    case 2:
        timed(state, "query: lead time", 5, [&] { benchmark::DoNotOptimize(s.storage->get_lead_time_analytics()); });
        break;
    }
}
BENCHMARK(BM_TodayQueries)->Arg(0)->Arg(1)->Arg(2)->Iterations(100)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PeriodView(benchmark::State &state)
{
    Setup &s = setup();
    const int id = static_cast<int>(state.range(0));
    select_period(s, id);
    // Each time read from storage, as after a change (the view keeps its
    // figures otherwise).
    timed(state, id == 1 ? "period view: week" : "period view: month", id == 1 ? 80 : 150, [&] {
        state.PauseTiming();
        Q_EMIT s.context->sessionsChanged();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        s.page->_on_period_changed(id);
    });
}
BENCHMARK(BM_PeriodView)->Arg(1)->Arg(2)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

void print_table()
{
    const Figure *week = nullptr;
    for (const auto &[name, f] : figures())
        if (name == "pass, week shown (baseline)")
            week = &f;
    std::printf("\n%-36s %10s %10s %12s %12s\n", "figure (encrypted year)", "median ms", "max ms", "target ms",
                "/ week pass");
    for (const auto &[name, f] : figures()) {
        QByteArray target = "-";
        bool ok = true;
        if (f.target_ms > 0) {
            target = QByteArray::number(f.target_ms);
            ok = f.median_ms <= f.target_ms;
            if (f.target_max_ms > 0) {
                target += " / " + QByteArray::number(f.target_max_ms);
                ok = ok && f.max_ms <= f.target_max_ms;
            }
        }
        const bool is_pass = name.rfind("pass", 0) == 0 || name.rfind("Today pass", 0) == 0;
        const QByteArray ratio =
            week && is_pass && week->median_ms > 0 ? QByteArray::number(f.median_ms / week->median_ms, 'f', 2) + "x" : "";
        std::printf("%-36s %10.3f %10.3f %12s %12s  %s\n", name.c_str(), f.median_ms, f.max_ms, target.constData(),
                    ratio.constData(), f.target_ms > 0 ? (ok ? "ok" : "OVER") : "");
    }
    if (setup_holder())
        std::printf("(sessions stored today: %zu; 100 finished tasks)\n", setup_holder()->today_rows);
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
