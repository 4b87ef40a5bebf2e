// Classifying one window: the default rules plus 200 user rules with patterns.
#include "core/classifier.h"
#include "utils/data_protector.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

// Default rules followed by 200 user rules, each with keywords, an
// application and two patterns of the kinds the editor offers.
std::unique_ptr<MLCategoryClassifier> make_classifier(QTemporaryDir &dir)
{
    nlohmann::ordered_json rules = MLCategoryClassifier::_get_default_rules().to_json();
    for (int i = 0; i < 200; ++i) {
        const std::string n = std::to_string(i);
        nlohmann::ordered_json r = nlohmann::ordered_json::object();
        r["keywords"] = {"client" + n, "проект" + n, "sprint " + n};
        r["apps"] = {"tool" + n + ".exe"};
        r["regex"] = {"(?P<task>PRJ" + n + "-\\d+)", "(?P<project>[^/\\\\]+)\\s*[-–]\\s*Client" + n + " Portal"};
        r["productive"] = i % 2 == 0;
        r["weight"] = 1.0;
        rules["user_rule_" + n] = r;
    }
    const QString path = QDir(dir.path()).filePath("rules.json");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray::fromStdString(rules.dump(2)));
    f.close();
    return std::make_unique<MLCategoryClassifier>(path);
}

struct Setup
{
    QTemporaryDir dir;
    std::unique_ptr<MLCategoryClassifier> clf = make_classifier(dir);
};

Setup &setup()
{
    static Setup s;
    return s;
}

void BM_ClassifyWindow(benchmark::State &state)
{
    MLCategoryClassifier &clf = *setup().clf;
    const ClassifierInput window{QStringLiteral("chrome.exe"),
                                 QStringLiteral("PRJ150-42 Fix login form - Jira - Google Chrome"), std::nullopt};
    for (auto _ : state) {
        Classification c = clf.predict_category(window);
        benchmark::DoNotOptimize(c);
    }
    state.counters["rules"] = static_cast<double>(clf.category_patterns()->size());
}
BENCHMARK(BM_ClassifyWindow)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ClassifyVariedWindows(benchmark::State &state)
{
    MLCategoryClassifier &clf = *setup().clf;
    const std::vector<ClassifierInput> windows = {
        {"code.exe", "main.py - новый_сайт - Visual Studio Code", std::nullopt},
        {"chrome.exe", "Guitar tutorial - YouTube - Google Chrome", std::nullopt},
        {"telegram", "Telegram", std::nullopt},
        {"firefox", "Отчёт - Client77 Portal - Mozilla Firefox", std::nullopt},
        {"someapp.exe", "Some window with a rather long title that matches nothing at all here", std::nullopt},
    };
    std::size_t i = 0;
    for (auto _ : state) {
        Classification c = clf.predict_category(windows[i++ % windows.size()]);
        benchmark::DoNotOptimize(c);
    }
}
BENCHMARK(BM_ClassifyVariedWindows)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ProtectTitle(benchmark::State &state)
{
    const DataProtector p(QStringLiteral("ivan"));
    const QString title = QStringLiteral("Inbox (3) - ivan.petrov@example.com - карта 4276 1234 5678 9012 - Outlook");
    for (auto _ : state) {
        QString t = p.protect_text(title);
        benchmark::DoNotOptimize(t);
    }
}
BENCHMARK(BM_ProtectTitle)->Repetitions(5)->ReportAggregatesOnly(true);

// A pattern that backtracks without end costs one cut-off search.
void BM_RunawayPatternSearch(benchmark::State &state)
{
    const auto re = compile_rule_pattern(QStringLiteral("^(a+)+$"));
    const QString title = QString(40, QLatin1Char('a')) + QLatin1Char('!');
    for (auto _ : state) {
        auto m = re->search(title);
        benchmark::DoNotOptimize(m);
    }
}
BENCHMARK(BM_RunawayPatternSearch)->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
