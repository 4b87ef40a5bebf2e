// The statistics queries over a synthetic year (250,000 sessions, 365 days,
// 40 categories, 30 projects; made once and kept in the benchmark build's
// cache folder), each against the same SQL run by the sqlcipher
// command-line shell on the same file. The shell opens the file afresh for
// every run, as every DataManager call does, so both sides pay the open, the
// schema and the query; the shell's output goes to /dev/null.
#include "core/data_manager.h"
#include "core/stats_queries.h"
#include "support/median_table.h"
#include "support/query_year.h"
#include "utils/paths.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Setup
{
    std::unique_ptr<DataManager> dm;
    QDate today;
    QString year_first, month_first, last;
};

Setup &setup()
{
    static Setup s = [] {
        Setup out;
        const SyntheticYear year = SyntheticYear::of_days(365);
        out.today = year.last_day;
        place_cached_database(cached_synthetic_database(year), get_data_dir(), QStringLiteral("bench_queries_year.db"));
        out.dm = std::make_unique<DataManager>(QStringLiteral("bench_queries_year.db"));
        out.dm->set_reference_date(out.today);
        out.last = out.today.toString(QStringLiteral("yyyy-MM-dd"));
        out.year_first = out.today.addDays(-364).toString(QStringLiteral("yyyy-MM-dd"));
        out.month_first = out.today.addDays(-29).toString(QStringLiteral("yyyy-MM-dd"));
        return out;
    }();
    return s;
}

void BM_Journal30Days(benchmark::State &state)
{
    Setup &s = setup();
    std::size_t rows = 0;
    for (auto _ : state) {
        auto log = s.dm->get_log_for_period(s.month_first, s.last);
        rows = log.size();
        benchmark::DoNotOptimize(log);
    }
    state.counters["rows"] = static_cast<double>(rows);
}

void BM_PeriodStatsYear(benchmark::State &state)
{
    Setup &s = setup();
    for (auto _ : state) {
        PeriodStats p = s.dm->get_period_stats(s.year_first, s.last);
        benchmark::DoNotOptimize(p);
    }
}

void BM_DailyStats14(benchmark::State &state)
{
    Setup &s = setup();
    for (auto _ : state) {
        auto d = s.dm->get_daily_stats(14);
        benchmark::DoNotOptimize(d);
    }
}

void BM_WeeklyTrend(benchmark::State &state)
{
    Setup &s = setup();
    for (auto _ : state) {
        auto w = s.dm->get_weekly_trend();
        benchmark::DoNotOptimize(w);
    }
}

void BM_PunchCardYear(benchmark::State &state)
{
    Setup &s = setup();
    for (auto _ : state) {
        PunchCardMatrix m = s.dm->get_punch_card_data(s.year_first, s.last);
        benchmark::DoNotOptimize(m);
    }
}

// The SQL text with its parameters written in: "?N" takes literal N, a bare
// "?" the next one.
std::string with_literals(const std::string &sql, const std::vector<std::string> &literals)
{
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < sql.size(); ++i) {
        if (sql[i] != '?') {
            out += sql[i];
            continue;
        }
        std::size_t j = i + 1;
        while (j < sql.size() && std::isdigit(static_cast<unsigned char>(sql[j])))
            ++j;
        const std::size_t index = j > i + 1 ? std::stoul(sql.substr(i + 1, j - i - 1)) - 1 : next++;
        out += literals.at(index);
        i = j - 1;
    }
    return out;
}

std::string quoted(const QString &s)
{
    return "'" + s.toStdString() + "'";
}

// Wall time of one shell process running `script` on stdin.
double shell_run_ms(const QString &shell, const QByteArray &script)
{
    QProcess p;
    QElapsedTimer timer;
    timer.start();
    p.start(shell, {QStringLiteral("-batch")});
    p.write(script);
    p.closeWriteChannel();
    p.waitForFinished(-1);
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// Milliseconds of one fresh open plus the statements, by the shell: the
// difference between a script that runs them `reps` times and one that only
// starts, divided by `reps`; the median of five such measurements.
double shell_ms(const QString &shell, const QString &db, const std::vector<std::string> &statements)
{
    std::string once = ".open " + db.toStdString() + "\n";
    for (const std::string &s : statements)
        once += s + ";\n";
    const QByteArray header = ".output /dev/null\n";
    const auto script = [&](int reps) {
        QByteArray out = header;
        for (int i = 0; i < reps; ++i)
            out += QByteArray::fromStdString(once);
        return out;
    };
    // The statements must run and answer rows, or the figure means nothing.
    {
        QProcess check;
        check.start(shell, {QStringLiteral("-batch"), QStringLiteral("-bail")});
        check.write(QByteArray::fromStdString(once));
        check.closeWriteChannel();
        check.waitForFinished(-1);
        const QByteArray err = check.readAllStandardError();
        if (check.exitCode() != 0 || !err.isEmpty() || check.readAllStandardOutput().isEmpty()) {
            std::printf("shell failed: %s\n", err.constData());
            return 0;
        }
    }
    // Enough repetitions for about half a second of work.
    const double probe = std::max(0.05, (shell_run_ms(shell, script(5)) - shell_run_ms(shell, script(0))) / 5);
    const int reps = std::clamp(static_cast<int>(500 / probe), 5, 500);
    std::vector<double> samples;
    for (int i = 0; i < 5; ++i) {
        const double base = shell_run_ms(shell, script(0));
        const double full = shell_run_ms(shell, script(reps));
        samples.push_back(std::max(0.0, full - base) / reps);
    }
    std::sort(samples.begin(), samples.end());
    return samples[2];
}

} // namespace

int main(int argc, char **argv)
{
    // Never the user's data folder.
    QTemporaryDir appdata;
    if (qEnvironmentVariableIsEmpty("APPDATA"))
        qputenv("APPDATA", appdata.path().toUtf8());

    benchmark::Initialize(&argc, argv);
    Setup &s = setup();
    const auto reg = [](const char *name, void (*fn)(benchmark::State &)) {
        benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
    };
    reg("BM_Journal30Days", BM_Journal30Days);
    reg("BM_PeriodStatsYear", BM_PeriodStatsYear);
    reg("BM_DailyStats14", BM_DailyStats14);
    reg("BM_WeeklyTrend", BM_WeeklyTrend);
    reg("BM_PunchCardYear", BM_PunchCardYear);
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlcipher"));
    if (shell.isEmpty()) {
        std::printf("\nsqlcipher shell not found: no comparison\n");
        return 0;
    }
    const QString db = s.dm->db_name();
    const std::string year_first = quoted(s.year_first), month_first = quoted(s.month_first), last = quoted(s.last);
    const std::string daily_first = quoted(s.today.addDays(-13).toString(QStringLiteral("yyyy-MM-dd")));
    const std::string week_first = quoted(s.today.addDays(-6).toString(QStringLiteral("yyyy-MM-dd")));
    const std::string limit = std::to_string(DataManager::kDefaultJournalLimit);
    struct Row
    {
        const char *label;
        const char *benchmark;
        std::vector<std::string> statements;
    };
    const std::vector<Row> rows = {
        {"journal, 30 days, 500 rows", "BM_Journal30Days", {with_literals(stats_sql::kJournal, {month_first, last, limit})}},
        {"period stats, a year", "BM_PeriodStatsYear",
         {with_literals(stats_sql::kPeriodTotals, {year_first, last}),
          with_literals(stats_sql::kPeriodCategories, {year_first, last}),
          with_literals(stats_sql::kPeriodApps, {year_first, last}),
          with_literals(stats_sql::kPeriodProjects, {year_first, last})}},
        {"daily stats, 14 days", "BM_DailyStats14", {with_literals(stats_sql::kDailyStats, {daily_first})}},
        {"weekly trend", "BM_WeeklyTrend", {with_literals(stats_sql::kWeeklyTrend, {week_first, last})}},
        {"punch card, a year", "BM_PunchCardYear", {with_literals(stats_sql::kPunchCard, {year_first, last})}},
    };

    std::printf("\n%-28s %10s %10s %7s   (targets: ratio <= 1.5, ours < 100 ms)\n", "query", "ours ms", "shell ms",
                "ratio");
    for (const Row &row : rows) {
        const auto it = reporter.ms.find(row.benchmark);
        if (it == reporter.ms.end())
            continue; // filtered out
        const double shell_time = shell_ms(shell, db, row.statements);
        std::printf("%-28s %10.3f %10.3f %7.2f\n", row.label, it->second, shell_time,
                    shell_time > 0 ? it->second / shell_time : 0.0);
    }
    return 0;
}
