// Cost of reading a setting (the tracker reads projects and ai_coach_enabled at
// every new session) and of a write, which rewrites config.json atomically.
#include "utils/config_manager.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

static void BM_typed_flag_read(benchmark::State &state)
{
    QTemporaryDir dir;
    ConfigManager config(dir.filePath("config.json"));
    for (auto _ : state)
        benchmark::DoNotOptimize(config.ai_coach_enabled());
}
BENCHMARK(BM_typed_flag_read);

static void BM_projects_read(benchmark::State &state)
{
    QTemporaryDir dir;
    ConfigManager config(dir.filePath("config.json"));
    nlohmann::ordered_json projects = nlohmann::ordered_json::object();
    for (int i = 0; i < state.range(0); ++i)
        projects["Проект " + std::to_string(i)] = {{"keywords", {"alpha", "beta", "gamma"}}, {"budget", i}};
    config.set_projects(projects);
    for (auto _ : state)
        benchmark::DoNotOptimize(config.projects());
}
BENCHMARK(BM_projects_read)->Arg(1)->Arg(50);

static void BM_set_saves_file(benchmark::State &state)
{
    QTemporaryDir dir;
    ConfigManager config(dir.filePath("config.json"));
    int n = 0;
    for (auto _ : state)
        config.set_current_streak(++n);
}
BENCHMARK(BM_set_saves_file)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
