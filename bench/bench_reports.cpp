// The day report over the synthetic year with 300 tasks (250,000 sessions,
// 365 days, about 685 on the last day; made once and kept in the benchmark
// build's cache folder), plain and encrypted, each figure beside a baseline
// measured in the same run:
// - the day's three queries (period figures, focus metrics, tasks) against
//   three connections that read nothing; the task query against its old plan
//   through the productive-mark index;
// - building the report (buffer written out, queries, HTML; no dialog),
//   target under 50 ms encrypted, against the three queries alone;
// - the pictures: a 1200 x 600 pie, a 1000 x 80 strip and the day's project
//   timeline grabbed, encoded as PNG and Base64, each against a blank widget
//   of its size;
// - printing five A4 pages with four strips against the same pages without
//   pictures;
// - writing the day PDF (pie, three timelines, print, the log line and the
//   box), target within 1.3 x of its parts measured alone and under 250 ms.
// The run ends with a table of the medians, baselines and ratios.
#include "core/classifier.h"
#include "core/data_manager.h"
#include "core/storage/session_store.h"
#include "core/storage/stats_store.h"
#include "core/tracker.h"
#include "platform/fake/fake_platform.h"
#include "storage_test_access.h"
#include "support/engine_stubs.h"
#include "support/gui_bench_main.h"
#include "support/query_year.h"
#include "ui/app_context.h"
#include "ui/prompter.h"
#include "ui/reports/day_report.h"
#include "ui/reports/report_files.h"
#include "ui/reports/report_images.h"
#include "ui/widgets/project_timeline_widget.h"
#include "utils/config_manager.h"
#include "utils/paths.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using json = nlohmann::ordered_json;

const QString kPassword = QStringLiteral("мастер-пароль");
constexpr int kQueryIterations = 60;
constexpr int kPictureIterations = 30;
constexpr int kPrintIterations = 15;

SyntheticYear report_year()
{
    SyntheticYear year = SyntheticYear::of_days(365);
    year.tasks = 300;
    return year;
}

// Answers every box at once (the PDF's "Успех").
class QuietPrompter final : public Prompter
{
public:
    Button information(QWidget *, const QString &, const QString &, Buttons, Button) override
    {
        return QMessageBox::Ok;
    }
};

struct Year
{
    explicit Year(bool encrypted)
    {
        const SyntheticYear year = report_year();
        const std::optional<QString> password = encrypted ? std::optional<QString>(kPassword) : std::nullopt;
        const QString cached = cached_synthetic_database(year, password);
        qputenv("APPDATA", appdata.path().toUtf8());
        place_cached_database(cached, get_data_dir(), QStringLiteral("activity_data.db"));
        config = std::make_unique<ConfigManager>();
        config->set_deep_work_categories(json::array({"категория_02", "категория_03", "категория_05"}));
        config->set_category_limits(json::parse(R"({"категория_04": {"limit_min": 30}, "категория_07": {"limit_min": 5}})"));
        dm = std::make_unique<DataManager>(QStringLiteral("activity_data.db"), 10, password);
        dm->set_reference_date(year.last_day);
        classifier = std::make_unique<MLCategoryClassifier>();
        platform = std::make_shared<platform::FakePlatform>();
        engine = std::make_unique<Tempovia>(*classifier, *dm, platform);
        engine->set_config(config.get());
        context = std::make_unique<AppContext>(AppContext::Services{
            config.get(), engine.get(), dm.get(), classifier.get(), qobject_cast<QApplication *>(qApp)});
        context->set_clock(&clock);
        context->set_prompter(std::make_unique<QuietPrompter>());
        today = year.last_day.toString(QStringLiteral("yyyy-MM-dd"));
        content = DayReport(*context).build();
        day = dm->_sessions_for_date(today);
    }

    QTemporaryDir appdata;
    FixedClock clock{LocalDateTime(report_year().last_day, QTime(18, 0), 0)};
    std::unique_ptr<ConfigManager> config;
    std::unique_ptr<DataManager> dm;
    std::unique_ptr<MLCategoryClassifier> classifier;
    std::shared_ptr<platform::FakePlatform> platform;
    std::unique_ptr<Tempovia> engine;
    std::unique_ptr<AppContext> context;
    QString today;
    DayReport::Content content;
    std::vector<TimelineEntry> day;
};

std::map<bool, std::unique_ptr<Year>> &opened()
{
    static std::map<bool, std::unique_ptr<Year>> years;
    return years;
}

Year &year(bool encrypted)
{
    auto &slot = opened()[encrypted];
    if (!slot)
        slot = std::make_unique<Year>(encrypted);
    return *slot;
}

std::map<std::string, double> &medians()
{
    static std::map<std::string, double> m;
    return m;
}

std::string key(const char *figure, bool encrypted)
{
    return std::string(figure) + (encrypted ? " / encrypted" : " / plain");
}

// Times `body` once per iteration (manual time) and keeps the median.
template <class Body>
void timed(benchmark::State &state, const std::string &name, Body &&body)
{
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        body();
        const auto t1 = std::chrono::steady_clock::now();
        const double secs = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(secs);
        ms.push_back(secs * 1000);
    }
    std::nth_element(ms.begin(), ms.begin() + ms.size() / 2, ms.end());
    medians()[name] = ms[ms.size() / 2];
    state.counters["median_ms"] = ms[ms.size() / 2];
}

QStringList deep_categories(Year &y)
{
    QStringList names;
    for (const auto &n : y.config->deep_work_categories())
        names << QString::fromStdString(n.get<std::string>());
    return names;
}

// ----- storage --------------------------------------------------------------

void BM_DayQueries(benchmark::State &state)
{
    Year &y = year(state.range(0) != 0);
    StatsStore &stats = y.dm->stats();
    const QStringList deep = deep_categories(y);
    timed(state, key("day's three queries", state.range(0) != 0), [&] {
        benchmark::DoNotOptimize(stats.get_period_stats(y.today, y.today));
        benchmark::DoNotOptimize(stats.get_advanced_metrics(y.today, y.today, deep, {}));
        benchmark::DoNotOptimize(stats.get_task_stats_for_period(y.today, y.today));
    });
}

void BM_ThreeConnections(benchmark::State &state)
{
    Year &y = year(state.range(0) != 0);
    timed(state, key("three connections, SELECT 1", state.range(0) != 0), [&] {
        for (int i = 0; i < 3; ++i)
            benchmark::DoNotOptimize(raw_connection(*y.dm).query_int("SELECT 1"));
    });
}

void BM_TaskStats(benchmark::State &state)
{
    Year &y = year(state.range(0) != 0);
    timed(state, key("task stats of the day", state.range(0) != 0),
          [&] { benchmark::DoNotOptimize(y.dm->stats().get_task_stats_for_period(y.today, y.today)); });
}

// The same statement planned through idx_prod (without the unary plus).
void BM_TaskStatsOldPlan(benchmark::State &state)
{
    Year &y = year(state.range(0) != 0);
    timed(state, key("task stats, idx_prod plan", state.range(0) != 0), [&] {
        db::Connection conn = raw_connection(*y.dm);
        db::Statement st = conn.prepare(
            "SELECT t.title, t.status, t.estimate_sec, t.project, SUM(a.duration) AS period_spent_sec "
            "FROM activities a JOIN tasks t ON t.id = a.task_id "
            "WHERE a.date_str >= ? AND a.date_str <= ? AND a.productive = 'Да' "
            "GROUP BY t.id ORDER BY period_spent_sec DESC, t.id ASC");
        st.bind_all(y.today, y.today);
        int rows = 0;
        while (st.step())
            ++rows;
        benchmark::DoNotOptimize(rows);
    });
}

void BM_BuildDayReport(benchmark::State &state)
{
    Year &y = year(state.range(0) != 0);
    const DayReport report(*y.context);
    timed(state, key("day report built (no dialog)", state.range(0) != 0),
          [&] { benchmark::DoNotOptimize(report.build()); });
}

// ----- pictures ----------------------------------------------------------------

QString blank_grab(int width, int height)
{
    QWidget blank;
    blank.resize(width, height);
    return ReportImages::grab_base64(blank);
}

void BM_Pie(benchmark::State &state)
{
    Year &y = year(false);
    const ReportImages images(*y.context);
    timed(state, "pie 1200 x 600", [&] { benchmark::DoNotOptimize(images._generate_chart_base64(&y.content.stats)); });
}

void BM_BlankChartSize(benchmark::State &state)
{
    timed(state, "blank widget 1200 x 600", [] { benchmark::DoNotOptimize(blank_grab(1200, 600)); });
}

void BM_Strip(benchmark::State &state)
{
    Year &y = year(false);
    const ReportImages images(*y.context);
    timed(state, "strip 1000 x 80", [&] { benchmark::DoNotOptimize(images._generate_timeline_base64(y.day)); });
}

void BM_BlankStripSize(benchmark::State &state)
{
    timed(state, "blank widget 1000 x 80", [] { benchmark::DoNotOptimize(blank_grab(1000, 80)); });
}

void BM_ProjectTimeline(benchmark::State &state)
{
    Year &y = year(false);
    const ReportImages images(*y.context);
    ProjectTimelineWidget probe;
    probe.set_data(y.day);
    state.counters["rows"] = static_cast<double>(probe.projects().size());
    timed(state, "project timeline of the day",
          [&] { benchmark::DoNotOptimize(images._generate_project_timeline_base64(y.day)); });
}

void BM_BlankProjectSize(benchmark::State &state)
{
    Year &y = year(false);
    ProjectTimelineWidget probe;
    probe.set_data(y.day);
    const int height = probe.height();
    timed(state, "blank widget of its size", [&] { benchmark::DoNotOptimize(blank_grab(1000, height)); });
}

// ----- printing ----------------------------------------------------------------

// About five A4 pages of report tables, with four strips at their head.
QString five_pages(const QString &strip, bool pictures)
{
    QString html = QStringLiteral("<html><head><style>td{padding:8px;border-bottom:1px solid #cbd5e1}</style>"
                                  "</head><body><h1>Детальный отчёт активности</h1>");
    for (int i = 0; i < 4 && pictures; ++i)
        html += QStringLiteral("<img src='data:image/png;base64,") + strip + QStringLiteral("' width='700'><br>");
    html += QStringLiteral("<table border='1' cellpadding='8' width='100%'>");
    for (int row = 0; row < 150; ++row)
        html += QStringLiteral("<tr><td>Категория %1 — работа над отчётом</td><td align='right'><b>%2ч %3м</b>"
                               "</td></tr>")
                    .arg(row)
                    .arg(row % 9)
                    .arg(row % 60);
    return html + QStringLiteral("</table></body></html>");
}

void BM_PrintFivePages(benchmark::State &state)
{
    Year &y = year(false);
    const bool pictures = state.range(0) != 0;
    const QString html = five_pages(ReportImages(*y.context)._generate_timeline_base64(y.day), pictures);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pages.pdf"));
    timed(state, pictures ? "print 5 pages, 4 strips" : "print 5 pages, no pictures",
          [&] { benchmark::DoNotOptimize(report_files::write_pdf(path, html)); });
}

// The day PDF whole, and its parts one by one.
void BM_DayPdf(benchmark::State &state)
{
    Year &y = year(state.range(0) != 0);
    const DayReport report(*y.context);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Executive_Report.pdf"));
    const DayReport::Content &c = y.content;
    timed(state, key("day PDF written", state.range(0) != 0),
          [&] { report._save_pdf(path, c.today, c.stats, c.adv, c.task_stats); });
}

void BM_DayPdfParts(benchmark::State &state)
{
    Year &y = year(state.range(0) != 0);
    const ReportImages images(*y.context);
    const DayReport::Content &c = y.content;
    const QString html = DayReport(*y.context)._pdf_html(c.today, c.stats, c.adv, c.task_stats);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("parts.pdf"));
    const QString previous = y.context->clock().now().date().addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
    double parts = 0;
    std::map<std::string, double> each;
    auto part = [&](const std::string &name, auto &&body) {
        const auto t0 = std::chrono::steady_clock::now();
        body();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        each[name] += ms;
        return ms;
    };
    std::vector<double> sums;
    for (auto _ : state) {
        parts = 0;
        parts += part("reads", [&] {
            benchmark::DoNotOptimize(y.dm->_sessions_for_date(c.today));
            benchmark::DoNotOptimize(y.dm->get_period_stats(previous, previous));
        });
        parts += part("pie", [&] { benchmark::DoNotOptimize(images._generate_chart_base64(&c.stats)); });
        parts += part("timelines", [&] {
            benchmark::DoNotOptimize(images._generate_timeline_base64(y.day));
            benchmark::DoNotOptimize(images._generate_project_timeline_base64(y.day));
            benchmark::DoNotOptimize(images._generate_task_timeline_base64(y.day));
        });
        parts += part("print", [&] { benchmark::DoNotOptimize(report_files::write_pdf(path, html)); });
        state.SetIterationTime(parts / 1000);
        sums.push_back(parts);
    }
    std::nth_element(sums.begin(), sums.begin() + sums.size() / 2, sums.end());
    medians()[key("day PDF parts alone", state.range(0) != 0)] = sums[sums.size() / 2];
    for (const auto &[name, total] : each)
        state.counters[name + "_ms"] = total / static_cast<double>(sums.size());
}

BENCHMARK(BM_ThreeConnections)->ArgName("encrypted")->Arg(0)->Arg(1)->UseManualTime()->Iterations(kQueryIterations)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DayQueries)->ArgName("encrypted")->Arg(0)->Arg(1)->UseManualTime()->Iterations(kQueryIterations)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TaskStats)->ArgName("encrypted")->Arg(0)->Arg(1)->UseManualTime()->Iterations(kQueryIterations)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TaskStatsOldPlan)->ArgName("encrypted")->Arg(0)->Arg(1)->UseManualTime()->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildDayReport)->ArgName("encrypted")->Arg(0)->Arg(1)->UseManualTime()->Iterations(kQueryIterations)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlankChartSize)->UseManualTime()->Iterations(kPictureIterations)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pie)->UseManualTime()->Iterations(kPictureIterations)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlankStripSize)->UseManualTime()->Iterations(kPictureIterations)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Strip)->UseManualTime()->Iterations(kPictureIterations)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlankProjectSize)->UseManualTime()->Iterations(kPictureIterations)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectTimeline)->UseManualTime()->Iterations(kPictureIterations)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintFivePages)->ArgName("pictures")->Arg(0)->Arg(1)->UseManualTime()->Iterations(kPrintIterations)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DayPdfParts)->ArgName("encrypted")->Arg(0)->Arg(1)->UseManualTime()->Iterations(kPrintIterations)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DayPdf)->ArgName("encrypted")->Arg(0)->Arg(1)->UseManualTime()->Iterations(kPrintIterations)
    ->Unit(benchmark::kMillisecond);

void print_table()
{
    struct Row
    {
        std::string name;
        std::string baseline;
        double target_ms;    // 0: none
        double target_ratio; // 0: none
    };
    const Row rows[] = {
        {key("day's three queries", false), key("three connections, SELECT 1", false), 0, 0},
        {key("day's three queries", true), key("three connections, SELECT 1", true), 0, 0},
        {key("task stats of the day", false), key("task stats, idx_prod plan", false), 0, 0},
        {key("task stats of the day", true), key("task stats, idx_prod plan", true), 0, 0},
        {key("day report built (no dialog)", false), key("day's three queries", false), 0, 0},
        {key("day report built (no dialog)", true), key("day's three queries", true), 50.0, 0},
        {"pie 1200 x 600", "blank widget 1200 x 600", 0, 0},
        {"strip 1000 x 80", "blank widget 1000 x 80", 0, 0},
        {"project timeline of the day", "blank widget of its size", 0, 0},
        {"print 5 pages, 4 strips", "print 5 pages, no pictures", 0, 0},
        {key("day PDF written", false), key("day PDF parts alone", false), 250.0, 1.3},
        {key("day PDF written", true), key("day PDF parts alone", true), 250.0, 1.3},
    };
    std::printf("\n%-40s %9s  %-32s %9s %7s  %s\n", "figure (median)", "ms", "baseline", "ms", "ratio", "target");
    for (const Row &r : rows) {
        const auto it = medians().find(r.name);
        const auto base = medians().find(r.baseline);
        if (it == medians().end() || base == medians().end())
            continue;
        const double ratio = it->second / base->second;
        std::string target;
        bool ok = true;
        if (r.target_ms > 0) {
            target += "< " + std::to_string(static_cast<int>(r.target_ms)) + " ms";
            ok = ok && it->second < r.target_ms;
        }
        if (r.target_ratio > 0) {
            char text[32];
            std::snprintf(text, sizeof text, "%s<= %.1fx", target.empty() ? "" : ", ", r.target_ratio);
            target += text;
            ok = ok && ratio <= r.target_ratio;
        }
        if (!target.empty())
            target += ok ? "  ok" : "  OVER";
        std::printf("%-40s %9.2f  %-32s %9.2f %7.2f  %s\n", r.name.c_str(), it->second, r.baseline.c_str(),
                    base->second, ratio, target.c_str());
    }
}

} // namespace

int main(int argc, char **argv)
{
    return run_gui_benchmarks(
        argc, argv,
        [] {
            print_table();
            std::fflush(stdout);
            opened().clear();
        },
        /*quiet_log=*/true);
}
