// The dashboard's game layer on the GUI thread:
//  - the achievement and category-limit checks of one live pass (once a
//    second), with 2,000 sessions today and 20 limits, half of them with a
//    window of the day: the pass after a session ended (the limits sum the
//    day again), the pass after a settings change (both checks read their
//    settings again), and the usual pass where neither moved (only the
//    running session is added); beside a bare walk over the same timeline;
//  - the rank (`_update_user_rank`) on the synthetic year, plain and
//    encrypted, beside its storage query alone;
//  - the task suggestion up to its question with 1,000 tasks, over the
//    synthetic year and in a database of the tasks alone, beside the task
//    listing alone.
// The histories come from the benchmarks' cache folder (see bench_history).
#include "core/current_stats.h"
#include "core/data_manager.h"
#include "core/db/connection.h"
#include "core/tracker.h"
#include "platform/fake/fake_platform.h"
#include "support/engine_stubs.h"
#include "support/median_table.h"
#include "support/query_year.h"
#include "ui/achievements.h"
#include "ui/app_context.h"
#include "ui/category_limit_alerts.h"
#include "ui/pages/dashboard_page.h"
#include "ui/prompter.h"
#include "utils/config_manager.h"
#include "utils/paths.h"
#include "utils/setting_keys.h"
#include "utils/data_protector.h"
#include "storage_test_access.h"

#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using json = ConfigManager::json;

const QString kPassword = QStringLiteral("мастер-пароль");

// A Tuesday afternoon: no time-of-day award, the goal not met yet.
class FixedClock final : public TrackerClock
{
public:
    LocalDateTime now() override { return LocalDateTime(QDate(2025, 3, 11), QTime(15, 0, 0), 0); }
    double epoch_seconds() override { return 1741705200.0; }
};

// The engine only has to exist for the context; nothing of it runs.
class NoStorage final : public TrackerStorage
{
public:
    void add_session_data(const SessionRecord &) override {}
    void flush() override {}
    std::map<int, QString> get_habit_profile(int) override
    {
        std::map<int, QString> habit;
        for (int h = 0; h < 24; ++h)
            habit[h] = QStringLiteral("категория_05");
        return habit;
    }
    std::vector<TrackerTask> get_all_tasks_with_time() override { return {}; }
    void log_audit_event(const QString &, const QString &) override {}
    std::vector<TimelineEntry> get_today_data() override { return {}; }
    double get_period_productive_sec(const QString &, const QString &) override { return 0; }
};

class NoClassifier final : public TrackerClassifier
{
public:
    WindowClassification classify(const WindowInfo &) override { return {}; }
    bool uses_ml() override { return false; }
};

// Answers the suggestion's question with No at once.
class AnswerNo final : public Prompter
{
public:
    int run_dialog(QDialog &) override { return QMessageBox::No; }
};

struct Engine
{
    Engine()
    {
        engine = bench_engine(storage, classifier, &clock);
    }
    FixedClock clock;
    NoStorage storage;
    NoClassifier classifier;
    std::unique_ptr<Tempovia> engine;
};

Engine &engine()
{
    static Engine e;
    return e;
}

// --- The checks of one pass ----------------------------------------------------

struct Pass
{
    Pass()
        : config(appdata.filePath(QStringLiteral("config.json"))),
          context(AppContext::Services{&config, engine().engine.get(), nullptr, nullptr, qApp}),
          achievements(context), alerts(context)
    {
        json limits = json::object();
        for (int i = 0; i < 20; ++i) {
            const std::string name = QStringLiteral("категория_%1").arg(i + 1, 2, 10, QLatin1Char('0')).toStdString();
            // High enough that no alert fires: the steady state of a day.
            json record = {{"limit_min", 1000}, {"days", {0, 1, 2, 3, 4, 5, 6}}, {"all_day", i % 2 == 0}};
            if (i % 2)
                record.update(json{{"start_time", "09:00"}, {"end_time", "18:00"}});
            limits[name] = record;
        }
        config.set_category_limits(limits);

        // 2,000 sessions of 25 categories since midnight, the running one
        // last, shared the way the tracker hands them on: the closed ones as
        // one list, the running one after it. `longer` is the same day one
        // session later (the running one closed, a new one running).
        LocalDateTime t(QDate(2025, 3, 11), QTime(0, 0, 1), 0);
        auto entry = [&t](int i) {
            TimelineEntry e;
            e.start_time = t;
            e.end_time = t.add_secs(25);
            e.duration = 25.0;
            e.category = QStringLiteral("категория_%1").arg(i % 25 + 1, 2, 10, QLatin1Char('0'));
            e.productive = i % 3 != 0;
            t = e.end_time;
            return e;
        };
        SharedTimeline::List closed;
        closed.reserve(2000);
        for (int i = 0; i < 1999; ++i)
            closed.push_back(entry(i));
        const LocalDateTime running_start = t;
        SharedTimeline::List closed_later = closed;
        closed_later.push_back(entry(1999));
        auto running_from = [](const LocalDateTime &start) {
            auto running = std::make_shared<TimelineEntry>();
            running->start_time = start;
            running->end_time = LocalDateTime(QDate(2025, 3, 11), QTime(15, 0, 0), 0); // the clock's now
            running->category = QStringLiteral("категория_02");
            running->productive = true;
            return running;
        };
        stats.today_sessions =
            SharedTimeline(std::make_shared<const SharedTimeline::List>(std::move(closed)), running_from(running_start));
        longer = SharedTimeline(std::make_shared<const SharedTimeline::List>(std::move(closed_later)),
                                running_from(t));
        RunningSession session;
        session.category = QStringLiteral("категория_02");
        session.productive = true;
        stats.current_session = session;
        stats.productive_time = 3 * 3600;
        stats.longest_focus = 1800;
        stats.distractions = 12;
        context.set_clock(&clock);
    }

    QTemporaryDir appdata;
    ConfigManager config;
    FixedClock clock;
    AppContext context;
    Achievements achievements;
    CategoryLimitAlerts alerts;
    CurrentStats stats;
    SharedTimeline longer;
};

// The usual pass: neither the settings nor the closed sessions moved since
// the last, so the checks keep what they read and summed, and add only the
// running session.
void BM_ChecksUnchanged(benchmark::State &state)
{
    Pass p;
    p.achievements._check_achievements(p.stats);
    p.alerts._check_category_limits(p.stats);
    for (auto _ : state) {
        p.achievements._check_achievements(p.stats);
        p.alerts._check_category_limits(p.stats);
    }
    state.counters["sessions"] = static_cast<double>(p.stats.today_sessions.size());
}

// The pass after a session ended: the closed sessions are a new list, and
// the limits walk the whole day again. Each pass sees the other of two days
// (one session apart), so each one finds a list it has not summed.
void BM_ChecksAfterSessionEnded(benchmark::State &state)
{
    Pass p;
    std::swap(p.stats.today_sessions, p.longer);
    for (auto _ : state) {
        std::swap(p.stats.today_sessions, p.longer);
        p.achievements._check_achievements(p.stats);
        p.alerts._check_category_limits(p.stats);
    }
    state.counters["sessions"] = static_cast<double>(p.stats.today_sessions.size());
}

// The pass after a settings change (a setting neither check uses, written
// outside the timing): both read their settings again and compare the
// limits with the ones they planned.
void BM_ChecksAfterSettingsChange(benchmark::State &state)
{
    Pass p;
    int minutes = 5;
    for (auto _ : state) {
        state.PauseTiming();
        minutes = minutes == 5 ? 6 : 5;
        p.config.set(setting_keys::idle_threshold_min, minutes);
        state.ResumeTiming();
        p.achievements._check_achievements(p.stats);
        p.alerts._check_category_limits(p.stats);
    }
    state.counters["sessions"] = static_cast<double>(p.stats.today_sessions.size());
}

// The timing's own pause and resume, as the settings row pays them.
void BM_PauseAlone(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        state.ResumeTiming();
    }
}

// The floor: every entry of the timeline visited once.
void BM_TimelineWalk(benchmark::State &state)
{
    Pass p;
    for (auto _ : state) {
        double total = 0;
        for (const TimelineEntry &e : p.stats.today_sessions)
            total += e.start_time.secs_to(e.end_time);
        benchmark::DoNotOptimize(total);
    }
}

// --- The rank and the suggestion on the synthetic year ------------------------------

// A database with 1,000 tasks, opened by the storage in a data folder of its
// own: a copy of the cached year (changed, never the cache itself) or a new one.
struct Year
{
    // Without `history`: a new database holding the 1,000 tasks alone.
    Year(bool encrypted, bool history)
    {
        const std::optional<QString> password = encrypted ? std::optional<QString>(kPassword) : std::nullopt;
        qputenv("APPDATA", appdata.path().toUtf8());
        QDir().mkpath(get_data_dir());
        if (history) {
            const QString cached = cached_synthetic_database(SyntheticYear::of_days(365), password);
            if (!QFile::copy(cached, QDir(get_data_dir()).filePath(QStringLiteral("history.db"))))
                throw std::runtime_error("cannot copy the synthetic history");
        }
        dm = std::make_unique<DataManager>(QStringLiteral("history.db"), 10, password);
        add_tasks(1000);
        config = std::make_unique<ConfigManager>(appdata.filePath(QStringLiteral("config.json")));
        config->set_deep_work_categories(json::array({"категория_02", "категория_03", "категория_05"}));
        config->set_deep_work_projects(json::array({"Проект 01", "Проект 02"}));
        context = std::make_unique<AppContext>(
            AppContext::Services{config.get(), engine().engine.get(), dm.get(), nullptr, qApp});
        context->set_prompter(std::make_unique<AnswerNo>());
        rank = std::make_unique<QLabel>();
        achievements = std::make_unique<Achievements>(*context);
        achievements->set_rank_label(rank.get());
        dashboard = std::make_unique<DashboardPage>(*context);
    }

    void add_tasks(int total)
    {
        db::Connection conn = raw_connection(*dm);
        const int have = static_cast<int>(conn.query_int("SELECT count(*) FROM tasks").value_or(0));
        db::Transaction tx(conn);
        db::Statement st = conn.prepare(
            "INSERT INTO tasks (title, project, keyword, status, estimate_sec, created_at) VALUES (?, ?, ?, ?, ?, ?)");
        for (int k = have; k < total; ++k) {
            const LocalDateTime created(QDate(2024, 6, 1).addDays(k % 200), QTime(9, k % 60));
            st.bind_all(QStringLiteral("Открытая задача %1").arg(k), QStringLiteral("Проект %1").arg(k % 30 + 1, 2, 10, QLatin1Char('0')),
                        QStringLiteral("открытая-%1").arg(k), QStringLiteral("todo"), std::int64_t(3600),
                        created.to_iso());
            st.run();
            st.reset();
        }
        st = db::Statement();
        tx.commit();
    }

    QTemporaryDir appdata;
    std::unique_ptr<DataManager> dm;
    std::unique_ptr<ConfigManager> config;
    std::unique_ptr<AppContext> context;
    std::unique_ptr<QLabel> rank;
    std::unique_ptr<Achievements> achievements;
    std::unique_ptr<DashboardPage> dashboard;
};

// Opened once each; closed before the application goes (they hold widgets).
std::map<std::pair<bool, bool>, std::unique_ptr<Year>> opened_years;

Year &year(bool encrypted, bool history)
{
    auto &slot = opened_years[{encrypted, history}];
    if (!slot)
        slot = std::make_unique<Year>(encrypted, history);
    return *slot;
}

const QStringList kDeepCats = {QStringLiteral("категория_02"), QStringLiteral("категория_03"),
                               QStringLiteral("категория_05")};
const QStringList kDeepProjects = {QStringLiteral("Проект 01"), QStringLiteral("Проект 02")};

struct Measure
{
    const char *name;
    void (*ours)(Year &);
    void (*baseline)(Year &);
};

const Measure kMeasures[] = {
    {"rank", [](Year &y) { y.achievements->_update_user_rank(); },
     [](Year &y) { benchmark::DoNotOptimize(y.dm->get_all_time_deep_work_sec(kDeepCats, kDeepProjects)); }},
    {"suggestion", [](Year &y) { y.dashboard->_on_ai_suggest_clicked(); },
     [](Year &y) { benchmark::DoNotOptimize(y.dm->get_all_tasks_with_time()); }},
};

std::string key(const Measure &m, bool history, bool encrypted, bool baseline)
{
    return std::string(m.name) + (history ? "/1 year/" : "/tasks only/") + (encrypted ? "encrypted" : "plain") + "/"
           + (baseline ? "query alone" : "ours");
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    spdlog::set_level(spdlog::level::warn);
    QTemporaryDir appdata;
    qputenv("APPDATA", appdata.path().toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    const std::pair<const char *, void (*)(benchmark::State &)> checks[] = {
        {"checks/after a session ended", BM_ChecksAfterSessionEnded},
        {"checks/after a settings change", BM_ChecksAfterSettingsChange},
        {"checks/unchanged", BM_ChecksUnchanged},
        {"checks/pause alone", BM_PauseAlone},
        {"checks/timeline walk", BM_TimelineWalk},
    };
    for (const auto &[name, fn] : checks)
        benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
    for (const Measure &m : kMeasures) {
        for (const bool history : {true, false}) {
            // The rank reads the sessions: only the year is worth measuring.
            if (!history && &m == &kMeasures[0])
                continue;
            for (const bool encrypted : {false, true}) {
                for (const bool baseline : {false, true}) {
                    auto *fn = baseline ? m.baseline : m.ours;
                    benchmark::RegisterBenchmark(key(m, history, encrypted, baseline).c_str(),
                                                 [history, encrypted, fn](benchmark::State &state) {
                                                     Year &y = year(encrypted, history);
                                                     for (auto _ : state)
                                                         fn(y);
                                                 })
                        ->Unit(benchmark::kMillisecond)
                        ->Repetitions(5)
                        ->ReportAggregatesOnly(true);
                }
            }
        }
    }
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n%-34s %12s %12s   (ms, median of 5)\n", "", "ours", "baseline");
    const double walk = reporter.ms.count("checks/timeline walk") ? reporter.ms.at("checks/timeline walk") : 0.0;
    const struct
    {
        const char *label, *name;
    } check_rows[] = {{"checks, a session ended", "checks/after a session ended"},
                      {"checks, settings changed", "checks/after a settings change"},
                      {"checks, nothing moved", "checks/unchanged"}};
    for (const auto &row : check_rows) {
        const auto found = reporter.ms.find(row.name);
        char ratio[32] = "-";
        if (found != reporter.ms.end() && walk > 0)
            std::snprintf(ratio, sizeof ratio, "%.2fx the walk", found->second / walk);
        std::printf("%-34s %12s %12s   target < 1 ms; baseline: a bare walk over the timeline; %s\n", row.label,
                    cell(reporter.ms, row.name, 4).c_str(), cell(reporter.ms, "checks/timeline walk", 4).c_str(),
                    ratio);
    }
    std::printf("%-34s %12s %12s   (the settings row's timing pauses, included in its figure)\n",
                "pause and resume alone", cell(reporter.ms, "checks/pause alone", 4).c_str(), "");
    for (const Measure &m : kMeasures) {
        for (const bool history : {true, false}) {
            if (!history && &m == &kMeasures[0])
                continue;
            for (const bool encrypted : {false, true}) {
                const std::string label = std::string(m.name) + (history ? ", year" : ", tasks only")
                                          + (encrypted ? ", encrypted" : ", plain");
                std::printf("%-34s %12s %12s   %s\n", label.c_str(),
                            cell(reporter.ms, key(m, history, encrypted, false), 3).c_str(),
                            cell(reporter.ms, key(m, history, encrypted, true), 3).c_str(),
                            &m == &kMeasures[0] ? "target < 10 ms; baseline: its storage query alone"
                                                : "target < 50 ms; baseline: the task listing alone");
            }
        }
    }
    opened_years.clear();
    benchmark::Shutdown();
    return 0;
}
