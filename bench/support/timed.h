#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

// Runs the application's queued events with the benchmark's timing paused.
void run_events_untimed(benchmark::State &state);

// Runs the queued events (the deferred deletions among them) until the loop
// is idle; returns how long that took, in seconds.
double settle_with_deletions();

// Times `body` once per iteration as the iteration's manual time, running
// `between` after each pass, outside the pass's time; returns the passes in
// ms, in the order they ran.
template <class Body, class Between>
std::vector<double> time_passes(benchmark::State &state, Body &&body, Between &&between)
{
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        body();
        const auto t1 = std::chrono::steady_clock::now();
        const double secs = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(secs);
        ms.push_back(secs * 1000);
        between();
    }
    return ms;
}

template <class Body>
std::vector<double> time_passes(benchmark::State &state, Body &&body)
{
    return time_passes(state, body, [] {});
}

// Keeps the median of the passes `ms` in `medians` under `name` and as the
// run's "median_ms" counter.
void keep_median(benchmark::State &state, std::map<std::string, double> &medians, const std::string &name,
                 std::vector<double> ms);

// Times `body` once per iteration (manual time), with `between` run after
// each pass, and keeps the median.
template <class Body, class Between>
void timed(benchmark::State &state, std::map<std::string, double> &medians, const std::string &name, Body &&body,
           Between &&between)
{
    keep_median(state, medians, name, time_passes(state, body, between));
}

template <class Body>
void timed(benchmark::State &state, std::map<std::string, double> &medians, const std::string &name, Body &&body)
{
    keep_median(state, medians, name, time_passes(state, body));
}
