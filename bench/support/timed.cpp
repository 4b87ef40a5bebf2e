#include "support/timed.h"

#include <QCoreApplication>

#include <algorithm>

void run_events_untimed(benchmark::State &state)
{
    state.PauseTiming();
    QCoreApplication::processEvents();
    state.ResumeTiming();
}

void keep_median(benchmark::State &state, std::map<std::string, double> &medians, const std::string &name,
                 std::vector<double> ms)
{
    std::nth_element(ms.begin(), ms.begin() + ms.size() / 2, ms.end());
    medians[name] = ms[ms.size() / 2];
    state.counters["median_ms"] = ms[ms.size() / 2];
}
