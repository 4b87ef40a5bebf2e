// The analytics page over the synthetic year (250,000 sessions, 365 days;
// made once and kept in the benchmark build's cache folder), plain and
// encrypted:
// - a whole journal load of the last 30 days (2,000 rows shown): flush, the
//   journal, the table filled and sorted once, the category filter rebuilt,
//   the filter, both charts and the punch card; beside it its baseline, the
//   storage reads alone (flush, journal, period stats, punch card, week);
// - one keystroke of the search over the 2,000 rows: the first letter (most
//   rows hidden) and its removal (all shown again); beside them the filter
//   run again with nothing to change.
// The run ends with a table of the medians against the targets: the load
// under 150 ms plain and 200 ms encrypted, a keystroke under 10 ms.
#include "core/classifier.h"
#include "core/data_manager.h"
#include "core/tracker.h"
#include "platform/fake/fake_platform.h"
#include "support/gui_bench_main.h"
#include "support/query_year.h"
#include "support/timed.h"
#include "ui/app_context.h"
#include "ui/pages/analytics_page.h"
#include "utils/config_manager.h"
#include "utils/paths.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

const QString kPassword = QStringLiteral("мастер-пароль");
constexpr int kLoadIterations = 40;
constexpr int kKeyIterations = 200;

// The page on the program's own objects over the cached year.
struct Analytics
{
    QTemporaryDir appdata;
    std::unique_ptr<ConfigManager> config;
    std::unique_ptr<DataManager> dm;
    std::unique_ptr<MLCategoryClassifier> classifier;
    std::shared_ptr<platform::FakePlatform> platform;
    std::unique_ptr<Tempovia> engine;
    std::unique_ptr<AppContext> context;
    std::unique_ptr<AnalyticsPage> page;
    QString first, last;
};

// The pages opened so far; closed before the application goes.
std::map<bool, std::unique_ptr<Analytics>> &opened()
{
    static std::map<bool, std::unique_ptr<Analytics>> pages;
    return pages;
}

Analytics &analytics(bool encrypted)
{
    auto &slot = opened()[encrypted];
    if (!slot) {
        const SyntheticYear year = SyntheticYear::of_days(365);
        const std::optional<QString> password = encrypted ? std::optional<QString>(kPassword) : std::nullopt;
        const QString cached = cached_synthetic_database(year, password);
        slot = std::make_unique<Analytics>();
        Analytics &a = *slot;
        qputenv("APPDATA", a.appdata.path().toUtf8());
        place_cached_database(cached, get_data_dir(), QStringLiteral("activity_data.db"));
        a.config = std::make_unique<ConfigManager>();
        a.dm = std::make_unique<DataManager>(QStringLiteral("activity_data.db"), 10, password);
        a.dm->set_reference_date(year.last_day);
        a.classifier = std::make_unique<MLCategoryClassifier>();
        a.platform = std::make_shared<platform::FakePlatform>();
        a.engine = std::make_unique<Tempovia>(*a.classifier, *a.dm, a.platform);
        a.engine->set_config(a.config.get());
        a.context = std::make_unique<AppContext>(AppContext::Services{
            a.config.get(), a.engine.get(), a.dm.get(), a.classifier.get(),
            qobject_cast<QApplication *>(QCoreApplication::instance())});
        a.context->set_theme(true);
        a.page = std::make_unique<AnalyticsPage>(*a.context);
        a.page->date_from->setDate(year.last_day.addDays(-29));
        a.page->date_to->setDate(year.last_day);
        a.page->resize(950, 1400);
        a.page->show();
        a.first = year.last_day.addDays(-29).toString(QStringLiteral("yyyy-MM-dd"));
        a.last = year.last_day.toString(QStringLiteral("yyyy-MM-dd"));
        a.page->load_journal();
        QCoreApplication::processEvents();
    }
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

void settle()
{
    // The charts a load replaced go, and the page lays out and paints, as
    // the event loop would do between two loads.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void BM_LoadJournal(benchmark::State &state)
{
    const bool encrypted = state.range(0) != 0;
    Analytics &a = analytics(encrypted);
    timed(state, medians(), key("load_journal, 30 days", encrypted), [&] { a.page->load_journal(); }, settle);
    state.counters["rows"] = a.page->log_table->rowCount();
}

void BM_StorageReads(benchmark::State &state)
{
    const bool encrypted = state.range(0) != 0;
    Analytics &a = analytics(encrypted);
    timed(
        state, medians(), key("storage reads alone", encrypted),
        [&] {
            a.dm->flush();
            auto rows = a.dm->get_log_for_period(a.first, a.last, AnalyticsPage::JOURNAL_LIMIT);
            auto stats = a.dm->get_period_stats(a.first, a.last);
            auto punch = a.dm->get_punch_card_data(a.first, a.last);
            auto week = a.dm->get_weekly_trend();
            benchmark::DoNotOptimize(rows);
            benchmark::DoNotOptimize(stats);
            benchmark::DoNotOptimize(punch);
            benchmark::DoNotOptimize(week);
        },
        [] {});
}

// One keystroke: the search field's text changes and the filter runs on it.
void BM_SearchKeystroke(benchmark::State &state)
{
    Analytics &a = analytics(false);
    const int kind = int(state.range(0));
    QLineEdit *search = a.page->search_journal_input;
    const char *names[] = {"keystroke: first letter", "keystroke: letter removed", "filter, nothing changes"};
    const QString before = kind == 1 ? QStringLiteral("c") : QString();
    const QString after = kind == 0 ? QStringLiteral("c") : QString();
    search->setText(before);
    QCoreApplication::processEvents();
    timed(
        state, medians(), names[kind],
        [&] {
            if (kind == 2)
                a.page->filter_journal_table();
            else
                search->setText(after);
        },
        [&] {
            search->setText(before);
            QCoreApplication::processEvents();
        });
    search->clear();
    state.counters["rows"] = a.page->log_table->rowCount();
}

BENCHMARK(BM_StorageReads)->ArgName("encrypted")->Arg(0)->Arg(1)->UseManualTime()->Iterations(kLoadIterations)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadJournal)->ArgName("encrypted")->Arg(0)->Arg(1)->UseManualTime()->Iterations(kLoadIterations)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchKeystroke)->ArgName("kind")->Arg(2)->Arg(0)->Arg(1)->UseManualTime()->Iterations(kKeyIterations)
    ->Unit(benchmark::kMillisecond);

void print_table()
{
    struct Row
    {
        std::string name;
        std::string baseline;
        double target_ms;
    };
    const Row rows[] = {
        {key("load_journal, 30 days", false), key("storage reads alone", false), 150.0},
        {key("load_journal, 30 days", true), key("storage reads alone", true), 200.0},
        {"keystroke: first letter", "filter, nothing changes", 10.0},
        {"keystroke: letter removed", "filter, nothing changes", 10.0},
    };
    std::printf("\n%-40s %10s %12s %10s\n", "figure (median, 2,000 rows)", "ms", "baseline ms", "target ms");
    for (const Row &r : rows) {
        const auto it = medians().find(r.name);
        const auto base = medians().find(r.baseline);
        if (it == medians().end() || base == medians().end())
            continue;
        std::printf("%-40s %10.2f %12.2f %10.1f  %s\n", r.name.c_str(), it->second, base->second, r.target_ms,
                    it->second < r.target_ms ? "ok" : "OVER");
    }
    std::printf("(load baseline: flush, journal, period stats, punch card and week read alone; keystroke "
                "baseline: the filter run again with nothing to change)\n");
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
        });
}
