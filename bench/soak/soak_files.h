#pragma once

// The files an endurance run keeps in its work folder, shared by the runner
// and the engine processes it starts.

#include <atomic>
#include <cstdint>
#include <string>

namespace soak {

// Lines "<true time> <kind> <arg> <wall clock> [<wall clock in the old time>]",
// one per event the engine process showed to the tracker (the fake
// platform's log), plus "S" (a start), "E" (the end), "C" (the clock shown
// changed), "Y" (a write found the disk full) and "K" (a kill, written by the
// runner).
inline const char *kEventLog = "events.log";
// Lines "day <date> <key> <value> ...", one per day the tracker finished.
inline const char *kMetricsLog = "metrics.log";
inline const char *kShared = "status.shm";
inline const char *kFinal = "final.json";
inline const char *kRows = "rows.tsv";

// The engine process's progress, in a page shared with the runner.
struct SharedStatus
{
    std::atomic<std::int64_t> true_time; // the pass that the tracker is shown next
    std::atomic<std::int64_t> passes;
    std::atomic<std::int64_t> started;   // 1 once the tracker runs
};

// Maps the shared page of `folder` (made when missing); null on failure.
SharedStatus *map_shared(const std::string &folder);

// Appends one line to `path` with one write: it is in the file even when the
// process is killed right after.
void append_line(const std::string &path, const std::string &line);

} // namespace soak
