#include "support/timed.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>

void run_events_untimed(benchmark::State &state)
{
    state.PauseTiming();
    QCoreApplication::processEvents();
    state.ResumeTiming();
}

double settle_with_deletions()
{
    const auto t0 = std::chrono::steady_clock::now();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void keep_median(benchmark::State &state, std::map<std::string, double> &medians, const std::string &name,
                 std::vector<double> ms)
{
    std::nth_element(ms.begin(), ms.begin() + ms.size() / 2, ms.end());
    medians[name] = ms[ms.size() / 2];
    state.counters["median_ms"] = ms[ms.size() / 2];
}
