// Queries whose cost must not grow with the stored history, on synthetic
// histories of 30 days, one year and five years (about 685 sessions a day,
// 150 tasks of which 100 finished), plain and encrypted. Each query runs
// beside its baseline in the same run: the same statement as it was before
// its plan was steered (planned on the two-valued productive index, which
// reads the whole history), on the storage's own connection.
//
// The histories are made once and kept in the cache folder of the benchmark
// build (bench-cache/), keyed by their parameters; making the five-year ones
// takes a few minutes.
#include "core/data_manager.h"
#include "support/median_table.h"
#include "support/query_year.h"
#include "utils/paths.h"
#include "storage_test_access.h"

#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

const QString kPassword = QStringLiteral("мастер-пароль");

// The statements as they were planned before, for the baselines.
const char *const kOldHabit =
    "SELECT strftime('%H', start_time) AS hour, category, SUM(duration) AS total FROM activities "
    "WHERE date_str >= ? AND productive = 'Да' GROUP BY hour, category ORDER BY hour ASC, total DESC";
const char *const kOldSpentByHint =
    "(SELECT COALESCE(SUM(a.duration), 0) FROM activities a WHERE a.productive = 'Да' AND a.task_hint = "
    "(CASE WHEN t.keyword != '' THEN t.keyword WHEN t.keyword = '' THEN '[' || t.title || ']' END))";
const std::string kOldPlanning = std::string("SELECT t.estimate_sec, ") + kOldSpentByHint
                                 + " FROM tasks t WHERE t.status = 'done' AND t.estimate_sec > 0";
const std::string kOldLeadTime =
    std::string("SELECT title, created_at, completed_at, spent FROM (SELECT t.id, t.title, t.created_at, "
                "t.completed_at, ")
    + kOldSpentByHint
    + " AS spent FROM tasks t WHERE t.status = 'done' AND t.completed_at IS NOT NULL) "
      "WHERE spent > 3600 ORDER BY completed_at DESC, id DESC LIMIT 1";
const char *const kOldTaskStats =
    "SELECT t.title, t.status, t.estimate_sec, t.project, SUM(a.duration) AS period_spent_sec "
    "FROM activities a JOIN tasks t ON t.id = a.task_id "
    "WHERE a.date_str >= ? AND a.date_str <= ? AND a.productive = 'Да' "
    "GROUP BY t.id ORDER BY period_spent_sec DESC, t.id ASC";

struct Size
{
    const char *label;
    int days;
};
const Size kSizes[] = {{"30 days", 30}, {"1 year", 365}, {"5 years", 5 * 365}};

// One history opened by the storage, in a data folder of its own.
struct History
{
    QTemporaryDir appdata;
    std::unique_ptr<DataManager> dm;
    QString last_day;   // the last day of the history, "today" for the queries
    QString habit_first; // the habit profile's first date
};

History &history(int days, bool encrypted)
{
    static std::map<std::pair<int, bool>, std::unique_ptr<History>> opened;
    auto &slot = opened[{days, encrypted}];
    if (!slot) {
        const SyntheticYear year = SyntheticYear::of_days(days);
        const QString cached =
            cached_synthetic_database(year, encrypted ? std::optional<QString>(kPassword) : std::nullopt);
        slot = std::make_unique<History>();
        qputenv("APPDATA", slot->appdata.path().toUtf8());
        place_cached_database(cached, get_data_dir(), QStringLiteral("history.db"));
        slot->dm = std::make_unique<DataManager>(QStringLiteral("history.db"), 10,
                                                 encrypted ? std::optional<QString>(kPassword) : std::nullopt);
        slot->dm->set_reference_date(year.last_day);
        slot->last_day = year.last_day.toString(QStringLiteral("yyyy-MM-dd"));
        slot->habit_first = year.last_day.addDays(-14).toString(QStringLiteral("yyyy-MM-dd"));
    }
    return *slot;
}

// Steps the statement through all its rows, as the storage does.
std::size_t run_statement(DataManager &dm, const std::string &sql, const QStringList &params)
{
    db::Connection conn = raw_connection(dm);
    db::Statement st = conn.prepare(sql);
    for (int i = 0; i < params.size(); ++i)
        st.bind(i + 1, params[i]);
    std::size_t rows = 0;
    while (st.step())
        ++rows;
    return rows;
}

struct Query
{
    const char *name;
    void (*ours)(History &);
    void (*old)(History &);
    bool slow_baseline; // the baseline takes seconds: one run of it
};

const Query kQueries[] = {
    {"habit profile",
     [](History &h) { benchmark::DoNotOptimize(h.dm->get_habit_profile(14)); },
     [](History &h) { benchmark::DoNotOptimize(run_statement(*h.dm, kOldHabit, {h.habit_first})); }, false},
    {"planning accuracy",
     [](History &h) { benchmark::DoNotOptimize(h.dm->get_planning_accuracy()); },
     [](History &h) { benchmark::DoNotOptimize(run_statement(*h.dm, kOldPlanning, {})); }, true},
    {"lead time",
     [](History &h) { benchmark::DoNotOptimize(h.dm->get_lead_time_analytics()); },
     [](History &h) { benchmark::DoNotOptimize(run_statement(*h.dm, kOldLeadTime, {})); }, true},
    {"task stats of a day",
     [](History &h) { benchmark::DoNotOptimize(h.dm->get_task_stats_for_period(h.last_day, h.last_day)); },
     [](History &h) { benchmark::DoNotOptimize(run_statement(*h.dm, kOldTaskStats, {h.last_day, h.last_day})); },
     false},
};

std::string key(const Query &q, const Size &s, bool encrypted, bool old)
{
    return std::string(q.name) + "/" + s.label + "/" + (encrypted ? "encrypted" : "plain") + "/"
           + (old ? "old plan" : "ours");
}

} // namespace

int main(int argc, char **argv)
{
    spdlog::set_level(spdlog::level::warn);
    QTemporaryDir appdata;
    qputenv("APPDATA", appdata.path().toUtf8());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    for (const Size &size : kSizes) {
        for (const bool encrypted : {false, true}) {
            for (const Query &q : kQueries) {
                for (const bool old : {false, true}) {
                    const int days = size.days;
                    // Minutes of work for one figure: left out, see the table.
                    if (old && q.slow_baseline && encrypted && days > 365)
                        continue;
                    auto *fn = old ? q.old : q.ours;
                    auto *b = benchmark::RegisterBenchmark(key(q, size, encrypted, old).c_str(),
                                                           [days, encrypted, fn](benchmark::State &state) {
                                                               History &h = history(days, encrypted);
                                                               for (auto _ : state)
                                                                   fn(h);
                                                           });
                    b->Unit(benchmark::kMillisecond);
                    if (old && q.slow_baseline)
                        b->Iterations(1)->Repetitions(1);
                    else
                        b->Repetitions(5)->ReportAggregatesOnly(true);
                }
            }
        }
    }
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n%-20s %-8s %12s %12s %12s %12s   (ms; target: habit profile at 5 years < 25 ms;\n"
                "  the slow baselines run once; the encrypted five-year ones, minutes each, are left out)\n", "query",
                "history", "plain", "plain old", "encrypted", "enc. old");
    for (const Query &q : kQueries) {
        for (const Size &size : kSizes) {
            std::printf("%-20s %-8s %12s %12s %12s %12s\n", q.name, size.label,
                        cell(reporter.ms, key(q, size, false, false)).c_str(),
                        cell(reporter.ms, key(q, size, false, true)).c_str(),
                        cell(reporter.ms, key(q, size, true, false)).c_str(),
                        cell(reporter.ms, key(q, size, true, true)).c_str());
        }
    }
    benchmark::Shutdown();
    return 0;
}
