#pragma once

#include "core/storage_stats.h"
#include "core/timeline_entry.h"

#include <QDate>

#include <cstdint>
#include <vector>

// A synthetic busy day for the chart benchmarks: back-to-back sessions from
// 06:00 to about 21:00 with short gaps and idle breaks, spread over `projects`
// projects and `tasks` task titles (some sessions without either), varied
// applications and categories; the last entry is the running session (no
// duration).
struct SyntheticDay
{
    int sessions = 2000;
    int projects = 30;
    int tasks = 30;
    QDate date = QDate(2025, 3, 10);
    std::uint64_t seed = 2025;
};

std::vector<TimelineEntry> synthetic_day(const SyntheticDay &day);

// Productive seconds in every weekday and hour, none zero.
PunchCardMatrix synthetic_punch_card(std::uint64_t seed = 2025);
