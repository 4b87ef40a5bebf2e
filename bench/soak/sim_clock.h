#pragma once

// The system clock of an endurance-run process, simulated. Once started, the
// realtime clock of the whole process (clock_gettime(CLOCK_REALTIME),
// gettimeofday, time, and so std::chrono::system_clock, QDateTime and every
// "now" of the program) answers the simulated time; the monotonic clock stays
// real, so waits and time-outs behave as usual. Local time follows TZ as it
// always does, daylight-saving changes included.
//
// The simulation keeps two times: the true time that passes for the user
// (whole seconds since the epoch, never stepped) and the offset the system
// clock has from it (changed when the clock is set by hand).

#include <cstdint>

namespace sim_clock {

// Makes the realtime clock answer true_time + offset from now on.
void start(std::int64_t true_time, std::int64_t offset);
void set_true_time(std::int64_t true_time);
void set_offset(std::int64_t offset);
std::int64_t true_time();
std::int64_t offset();
// What the system clock shows now: true_time() + offset().
std::int64_t system_time();
bool running();

// Both times read at one instant (the simulation moves them in jumps; two
// separate reads could straddle one).
struct Reading
{
    std::int64_t true_time;
    std::int64_t system_time;
};
Reading read();

} // namespace sim_clock
