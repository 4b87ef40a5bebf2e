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
//   box), target within 1.3 x of its parts measured alone and under 250 ms;
// - the week (the last seven days, 4,876 sessions): its journal read once
//   against seven one-day reads and against the per-date category sums of
//   storage's summaries; its focus metrics; its 21 timeline pictures against
//   one pie grab; printing its PDF's pages against the same pages without
//   pictures;
// - building the week report (queries and the 21 pictures, no dialog),
//   target within 1.3 x of its parts measured alone and under 450 ms;
//   writing the week PDF (two charts, 21 timelines, print), target within
//   1.3 x of its parts and under 700 ms;
//   the PDF from an open preview, whose unchanged days keep their pictures;
// - a week of 30,000 sessions, counted whole, against a week of 10,000:
//   target within 3 x.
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
#include "support/timed.h"
#include "ui/app_context.h"
#include "ui/prompter.h"
#include "ui/reports/day_report.h"
#include "ui/reports/report_files.h"
#include "ui/reports/report_images.h"
#include "ui/reports/week_report.h"
#include "ui/widgets/project_timeline_widget.h"
#include "utils/config_manager.h"
#include "utils/paths.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <QApplication>
#include <QDir>
#include <QRegularExpression>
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

// A week of `sessions` sessions ending on the synthetic year's last day.
SyntheticYear heavy_week(int sessions)
{
    SyntheticYear week = report_year();
    week.days = 7;
    week.sessions = sessions;
    return week;
}

struct Year
{
    explicit Year(bool encrypted, const SyntheticYear &year = report_year())
    {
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
        week = WeekReport(*context).build();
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
    WeekReport::Content week;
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

// The heavy weeks, plain, by their number of sessions.
Year &week_of(int sessions)
{
    static std::map<int, std::unique_ptr<Year>> weeks;
    auto &slot = weeks[sessions];
    if (!slot)
        slot = std::make_unique<Year>(false, heavy_week(sessions));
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

QStringList deep_categories(Year &y)
{
    QStringList names;
    for (const auto &n : y.config->deep_work_categories())
        names << QString::fromStdString(n.get<std::string>());
    return names;
}

// The parts of one pass timed one by one: each part's time is added to the
// run's total for that part, and a pass's time is the sum of its parts.
struct TimedParts
{
    template <class Body>
    double operator()(const std::string &name, Body &&body)
    {
        const auto t0 = std::chrono::steady_clock::now();
        body();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        each[name] += ms;
        return ms;
    }

    // Keeps the median of the passes `sums` under `figure` and each part's
    // mean per pass as the counter "<part>_ms".
    void finish(benchmark::State &state, const std::string &figure, std::vector<double> sums) const
    {
        std::nth_element(sums.begin(), sums.begin() + sums.size() / 2, sums.end());
        medians()[figure] = sums[sums.size() / 2];
        for (const auto &[name, total] : each)
            state.counters[name + "_ms"] = total / static_cast<double>(sums.size());
    }

    std::map<std::string, double> each;
};

// ----- storage --------------------------------------------------------------

void BM_DayQueries(benchmark::State &state)
{
    Year &y = year(state.range(0) != 0);
    StatsStore &stats = y.dm->stats();
    const QStringList deep = deep_categories(y);
    timed(state, medians(), key("day's three queries", state.range(0) != 0), [&] {
        benchmark::DoNotOptimize(stats.get_period_stats(y.today, y.today));
        benchmark::DoNotOptimize(stats.get_advanced_metrics(y.today, y.today, deep, {}));
        benchmark::DoNotOptimize(stats.get_task_stats_for_period(y.today, y.today));
    });
}

void BM_ThreeConnections(benchmark::State &state)
{
    Year &y = year(state.range(0) != 0);
    timed(state, medians(), key("three connections, SELECT 1", state.range(0) != 0), [&] {
        for (int i = 0; i < 3; ++i)
            benchmark::DoNotOptimize(raw_connection(*y.dm).query_int("SELECT 1"));
    });
}

void BM_TaskStats(benchmark::State &state)
{
    Year &y = year(state.range(0) != 0);
    timed(state, medians(), key("task stats of the day", state.range(0) != 0),
          [&] { benchmark::DoNotOptimize(y.dm->stats().get_task_stats_for_period(y.today, y.today)); });
}

// The same statement planned through idx_prod (without the unary plus).
void BM_TaskStatsOldPlan(benchmark::State &state)
{
    Year &y = year(state.range(0) != 0);
    timed(state, medians(), key("task stats, idx_prod plan", state.range(0) != 0), [&] {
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
    timed(state, medians(), key("day report built (no dialog)", state.range(0) != 0),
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
    timed(state, medians(), "pie 1200 x 600", [&] { benchmark::DoNotOptimize(images._generate_chart_base64(&y.content.stats)); });
}

void BM_BlankChartSize(benchmark::State &state)
{
    timed(state, medians(), "blank widget 1200 x 600", [] { benchmark::DoNotOptimize(blank_grab(1200, 600)); });
}

void BM_Strip(benchmark::State &state)
{
    Year &y = year(false);
    const ReportImages images(*y.context);
    timed(state, medians(), "strip 1000 x 80", [&] { benchmark::DoNotOptimize(images._generate_timeline_base64(y.day)); });
}

void BM_BlankStripSize(benchmark::State &state)
{
    timed(state, medians(), "blank widget 1000 x 80", [] { benchmark::DoNotOptimize(blank_grab(1000, 80)); });
}

void BM_ProjectTimeline(benchmark::State &state)
{
    Year &y = year(false);
    const ReportImages images(*y.context);
    ProjectTimelineWidget probe;
    probe.set_data(y.day);
    state.counters["rows"] = static_cast<double>(probe.projects().size());
    timed(state, medians(), "project timeline of the day",
          [&] { benchmark::DoNotOptimize(images._generate_project_timeline_base64(y.day)); });
}

void BM_BlankProjectSize(benchmark::State &state)
{
    Year &y = year(false);
    ProjectTimelineWidget probe;
    probe.set_data(y.day);
    const int height = probe.height();
    timed(state, medians(), "blank widget of its size", [&] { benchmark::DoNotOptimize(blank_grab(1000, height)); });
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
    timed(state, medians(), pictures ? "print 5 pages, 4 strips" : "print 5 pages, no pictures",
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
    timed(state, medians(), key("day PDF written", state.range(0) != 0),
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
    TimedParts part;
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
    part.finish(state, key("day PDF parts alone", state.range(0) != 0), std::move(sums));
}

// ----- the week ----------------------------------------------------------------

const WeekReport::Period &week_period(Year &y)
{
    return y.week.data.period;
}

void BM_WeekJournal(benchmark::State &state)
{
    Year &y = year(state.range(0) != 0);
    const WeekReport::Period &p = week_period(y);
    StatsStore &stats = y.dm->stats();
    state.counters["rows"] = static_cast<double>(
        stats.get_log_for_period(p.start_str, p.end_str, StatsStore::kMaxJournalLimit).size());
    timed(state, medians(), key("week's journal, one read", state.range(0) != 0), [&] {
        benchmark::DoNotOptimize(stats.get_log_for_period(p.start_str, p.end_str, StatsStore::kMaxJournalLimit));
    });
}

void BM_WeekDayReads(benchmark::State &state)
{
    Year &y = year(state.range(0) != 0);
    const WeekReport::Period &p = week_period(y);
    StatsStore &stats = y.dm->stats();
    timed(state, medians(), key("week's journal, seven day reads", state.range(0) != 0), [&] {
        for (int i = 0; i < 7; ++i) {
            const QString day = p.start_date.add_days(i).date_str();
            benchmark::DoNotOptimize(stats.get_log_for_period(day, day, StatsStore::kMaxJournalLimit));
        }
    });
}

void BM_WeekCategorySums(benchmark::State &state)
{
    Year &y = year(state.range(0) != 0);
    const WeekReport::Period &p = week_period(y);
    StatsStore &stats = y.dm->stats();
    const QStringList limited = {QStringLiteral("категория_04"), QStringLiteral("категория_07")};
    timed(state, medians(), key("week's category sums (2 limits)", state.range(0) != 0), [&] {
        benchmark::DoNotOptimize(stats.get_daily_category_totals(p.start_str, p.end_str, limited));
    });
}

void BM_WeekCategorySumsAll(benchmark::State &state)
{
    Year &y = year(state.range(0) != 0);
    const WeekReport::Period &p = week_period(y);
    StatsStore &stats = y.dm->stats();
    state.counters["pairs"] = static_cast<double>(stats.get_daily_category_totals(p.start_str, p.end_str).size());
    timed(state, medians(), key("week's category sums (all)", state.range(0) != 0),
          [&] { benchmark::DoNotOptimize(stats.get_daily_category_totals(p.start_str, p.end_str)); });
}

void BM_WeekFocusMetrics(benchmark::State &state)
{
    Year &y = year(state.range(0) != 0);
    const WeekReport::Period &p = week_period(y);
    const QStringList deep = deep_categories(y);
    timed(state, medians(), key("week's focus metrics", state.range(0) != 0), [&] {
        benchmark::DoNotOptimize(y.dm->stats().get_advanced_metrics(p.start_str, p.end_str, deep, {}));
    });
}

void BM_WeekPictures(benchmark::State &state)
{
    Year &y = year(false);
    const WeekReport::Data &d = y.week.data;
    int count = 0;
    for (const auto &day : d.days) {
        const ReportImages images(*y.context);
        count += !images._generate_timeline_base64(day).isEmpty();
        count += !images._generate_project_timeline_base64(day).isEmpty();
        count += !images._generate_task_timeline_base64(day).isEmpty();
    }
    state.counters["pictures"] = count;
    // A report of its own each time: nothing drawn before.
    timed(state, medians(), "week's timeline pictures", [&] {
        benchmark::DoNotOptimize(WeekReport(*y.context).weekly_timelines_html(d.days, d.period.start_date));
    });
}

void BM_WeekProjectTimeline(benchmark::State &state)
{
    Year &y = year(false);
    const ReportImages images(*y.context);
    // The week's day with the most projects.
    std::size_t busiest = 0;
    int rows = 0;
    for (std::size_t i = 0; i < 7; ++i) {
        ProjectTimelineWidget probe;
        probe.set_data(y.week.data.days[i]);
        if (int(probe.projects().size()) > rows) {
            rows = int(probe.projects().size());
            busiest = i;
        }
    }
    state.counters["rows"] = rows;
    const std::vector<TimelineEntry> &day = y.week.data.days[busiest];
    timed(state, medians(), "a week day's project timeline",
          [&] { benchmark::DoNotOptimize(images._generate_project_timeline_base64(day)); });
}

QString week_pdf_html(Year &y)
{
    const WeekReport::Content &c = y.week;
    const WeekReport::Period &p = c.data.period;
    const WeekReport::Figures &f = c.figures;
    return WeekReport(*y.context)._weekly_pdf_html(p.start_date, p.end_date, p.start_str, p.end_str, c.data.stats,
                                                   c.data.adv, c.data.task_stats, f.prod_h, f.unprod_h, f.total_h,
                                                   f.eff, f.dw_h, f.switches, f.avg_focus_m);
}

void BM_PrintWeekPages(benchmark::State &state)
{
    Year &y = year(false);
    const bool pictures = state.range(0) != 0;
    QString html = week_pdf_html(y);
    const int strips = int(html.count(QStringLiteral("<img ")));
    if (!pictures)
        html.remove(QRegularExpression(QStringLiteral("<img [^>]*>")));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("week.pdf"));
    report_files::write_pdf(path, html);
    state.counters["pictures"] = pictures ? strips : 0;
    timed(state, medians(), pictures ? "print week PDF pages" : "print week PDF pages, no pictures",
          [&] { benchmark::DoNotOptimize(report_files::write_pdf(path, html)); });
}

void BM_BuildWeekReport(benchmark::State &state)
{
    Year &y = year(state.range(0) != 0);
    timed(state, medians(), key("week report built (no dialog)", state.range(0) != 0),
          [&] { benchmark::DoNotOptimize(WeekReport(*y.context).build()); });
}

// The week report's parts one by one: its queries, then its pictures.
void BM_BuildWeekReportParts(benchmark::State &state)
{
    Year &y = year(state.range(0) != 0);
    const WeekReport::Period &p = week_period(y);
    const QStringList deep = deep_categories(y);
    const std::optional<QStringList> limited =
        QStringList{QStringLiteral("категория_04"), QStringLiteral("категория_07")};
    std::vector<double> sums;
    TimedParts parts;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const WeekReport::Data data = WeekReport::read(&y.dm->stats(), p, deep, {}, limited);
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(WeekReport(*y.context).weekly_timelines_html(data.days, p.start_date));
        const auto t2 = std::chrono::steady_clock::now();
        const double q = std::chrono::duration<double, std::milli>(t1 - t0).count();
        const double pics = std::chrono::duration<double, std::milli>(t2 - t1).count();
        parts.each["queries"] += q;
        parts.each["pictures"] += pics;
        sums.push_back(q + pics);
        state.SetIterationTime((q + pics) / 1000);
    }
    parts.finish(state, key("week report parts alone", state.range(0) != 0), std::move(sums));
}

void BM_WeekPdf(benchmark::State &state)
{
    Year &y = year(state.range(0) != 0);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Executive_Weekly.pdf"));
    const WeekReport::Content &c = y.week;
    const WeekReport::Period &p = c.data.period;
    const WeekReport::Figures &f = c.figures;
    timed(state, medians(), key("week PDF written", state.range(0) != 0), [&] {
        WeekReport(*y.context)._save_weekly_pdf(path, p.start_date, p.end_date, p.start_str, p.end_str, c.data.stats, c.data.adv,
                                c.data.task_stats, f.prod_h, f.unprod_h, f.total_h, f.eff, f.dw_h, f.switches,
                                f.avg_focus_m);
    });
}

// The same from the report whose preview is open: its days drawn already.
void BM_WeekPdfFromPreview(benchmark::State &state)
{
    Year &y = year(state.range(0) != 0);
    const WeekReport report(*y.context);
    const WeekReport::Content c = report.build();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Executive_Weekly.pdf"));
    const WeekReport::Period &p = c.data.period;
    const WeekReport::Figures &f = c.figures;
    timed(state, medians(), key("week PDF from its open preview", state.range(0) != 0), [&] {
        report._save_weekly_pdf(path, p.start_date, p.end_date, p.start_str, p.end_str, c.data.stats, c.data.adv,
                                c.data.task_stats, f.prod_h, f.unprod_h, f.total_h, f.eff, f.dw_h, f.switches,
                                f.avg_focus_m);
    });
}

// The week PDF's parts one by one: its reads, the two charts, the 21
// timelines and the print.
void BM_WeekPdfParts(benchmark::State &state)
{
    Year &y = year(state.range(0) != 0);
    const ReportImages images(*y.context);
    const WeekReport::Content &c = y.week;
    const WeekReport::Period &p = c.data.period;
    const QString html = week_pdf_html(y);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("parts.pdf"));
    TimedParts part;
    std::vector<double> sums;
    for (auto _ : state) {
        double parts = 0;
        WeekReport::WeekDays days;
        std::vector<WeeklyTrendEntry> trend;
        parts += part("reads", [&] {
            benchmark::DoNotOptimize(y.dm->get_period_stats(p.start_date.add_days(-7).date_str(),
                                                            p.end_date.add_days(-7).date_str()));
            trend = y.dm->get_weekly_trend(p.end_date.date());
            days = WeekReport::read_days(&y.dm->stats(), p.start_date);
            benchmark::DoNotOptimize(y.dm->get_daily_category_totals(p.start_str, p.end_str,
                                                                     QStringList{"категория_04", "категория_07"}));
        });
        parts += part("charts", [&] {
            benchmark::DoNotOptimize(images._generate_chart_base64(&c.data.stats, QStringLiteral("pie")));
            benchmark::DoNotOptimize(images._generate_chart_base64(&c.data.stats, QStringLiteral("bar"), &trend));
        });
        parts += part("timelines", [&] {
            benchmark::DoNotOptimize(WeekReport(*y.context).weekly_timelines_html(days, p.start_date));
        });
        parts += part("print", [&] { benchmark::DoNotOptimize(report_files::write_pdf(path, html)); });
        state.SetIterationTime(parts / 1000);
        sums.push_back(parts);
    }
    part.finish(state, key("week PDF parts alone", state.range(0) != 0), std::move(sums));
}

void BM_HeavyWeek(benchmark::State &state)
{
    const int sessions = static_cast<int>(state.range(0));
    Year &y = week_of(sessions);
    std::size_t entries = 0;
    for (const auto &day : y.week.data.days)
        entries += day.size();
    state.counters["drawn"] = static_cast<double>(entries);
    timed(state, medians(), "week of " + std::to_string(sessions) + " sessions built",
          [&] { benchmark::DoNotOptimize(WeekReport(*y.context).build()); });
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
BENCHMARK(BM_WeekJournal)->ArgName("encrypted")->Arg(0)->Arg(1)->UseManualTime()->Iterations(kQueryIterations)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WeekDayReads)->ArgName("encrypted")->Arg(0)->Arg(1)->UseManualTime()->Iterations(kQueryIterations)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WeekCategorySums)->ArgName("encrypted")->Arg(0)->Arg(1)->UseManualTime()->Iterations(kQueryIterations)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WeekCategorySumsAll)->ArgName("encrypted")->Arg(0)->Arg(1)->UseManualTime()->Iterations(kQueryIterations)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WeekFocusMetrics)->ArgName("encrypted")->Arg(0)->Arg(1)->UseManualTime()->Iterations(kQueryIterations)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WeekPictures)->UseManualTime()->Iterations(kPrintIterations)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WeekProjectTimeline)->UseManualTime()->Iterations(kPictureIterations)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintWeekPages)->ArgName("pictures")->Arg(0)->Arg(1)->UseManualTime()->Iterations(kPrintIterations)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildWeekReportParts)->ArgName("encrypted")->Arg(0)->Arg(1)->UseManualTime()->Iterations(kPrintIterations)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildWeekReport)->ArgName("encrypted")->Arg(0)->Arg(1)->UseManualTime()->Iterations(kPrintIterations)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WeekPdfParts)->ArgName("encrypted")->Arg(0)->Arg(1)->UseManualTime()->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WeekPdf)->ArgName("encrypted")->Arg(0)->Arg(1)->UseManualTime()->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WeekPdfFromPreview)->ArgName("encrypted")->Arg(0)->Arg(1)->UseManualTime()->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeavyWeek)->ArgName("sessions")->Arg(10'000)->Arg(30'000)->UseManualTime()->Iterations(5)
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
    std::vector<Row> rows;
    // A figure of both files, each beside the baseline of its own file.
    auto plain_and_encrypted = [&rows](const char *figure, const char *baseline, double target_ms = 0,
                                       double target_ratio = 0) {
        for (const bool encrypted : {false, true})
            rows.push_back({key(figure, encrypted), key(baseline, encrypted), target_ms, target_ratio});
    };
    auto plain = [&rows](const char *figure, const char *baseline, double target_ms = 0, double target_ratio = 0) {
        rows.push_back({figure, baseline, target_ms, target_ratio});
    };
    plain_and_encrypted("day's three queries", "three connections, SELECT 1");
    plain_and_encrypted("task stats of the day", "task stats, idx_prod plan");
    // The target holds for the encrypted file, the slower of the two.
    rows.push_back({key("day report built (no dialog)", false), key("day's three queries", false), 0, 0});
    rows.push_back({key("day report built (no dialog)", true), key("day's three queries", true), 50.0, 0});
    plain("pie 1200 x 600", "blank widget 1200 x 600");
    plain("strip 1000 x 80", "blank widget 1000 x 80");
    plain("project timeline of the day", "blank widget of its size");
    plain("print 5 pages, 4 strips", "print 5 pages, no pictures");
    plain_and_encrypted("day PDF written", "day PDF parts alone", 250.0, 1.3);
    plain_and_encrypted("week's journal, seven day reads", "week's journal, one read");
    plain_and_encrypted("week's category sums (2 limits)", "week's journal, one read");
    rows.push_back({key("week's category sums (all)", false), key("week's journal, one read", false), 0, 0});
    plain_and_encrypted("week's focus metrics", "week's journal, one read");
    plain("week's timeline pictures", "pie 1200 x 600");
    plain("a week day's project timeline", "blank widget of its size");
    plain("print week PDF pages", "print week PDF pages, no pictures");
    plain_and_encrypted("week report built (no dialog)", "week report parts alone", 450.0, 1.3);
    plain_and_encrypted("week PDF written", "week PDF parts alone", 700.0, 1.3);
    plain_and_encrypted("week PDF from its open preview", "week PDF written");
    plain("week of 30000 sessions built", "week of 10000 sessions built", 0, 3.0);
    std::printf("\n%-46s %9s  %-40s %9s %7s  %s\n", "figure (median)", "ms", "baseline", "ms", "ratio", "target");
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
        std::printf("%-46s %9.2f  %-40s %9.2f %7.2f  %s\n", r.name.c_str(), it->second, r.baseline.c_str(),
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
