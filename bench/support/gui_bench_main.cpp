#include "support/gui_bench_main.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

int run_gui_benchmarks(int &argc, char **argv, const std::function<void()> &report, bool quiet_log)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (quiet_log)
        spdlog::set_level(spdlog::level::warn);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (report)
        report();
    return 0;
}
