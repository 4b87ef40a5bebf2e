#pragma once
// Keyboard and mouse idle time from the 32-bit millisecond tick counter.
#include <cstdint>
#include <optional>

namespace win32 {

// Seconds between the tick of the last input and the present tick. Both are
// readings of one 32-bit millisecond clock that wraps every 49.7 days, so the
// difference is taken modulo 2^32: a last input just before the wrap and a
// present tick just after it still give the true, short idle time.
double idle_seconds_between(std::uint32_t last_input_tick, std::uint32_t now_tick);

// GetLastInputInfo and GetTickCount; nullopt when GetLastInputInfo fails.
std::optional<double> query_idle_seconds();

} // namespace win32
