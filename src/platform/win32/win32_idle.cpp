#include "platform/win32/win32_idle.h"

#include <windows.h>

namespace win32 {

double idle_seconds_between(std::uint32_t last_input_tick, std::uint32_t now_tick)
{
    // Unsigned subtraction is arithmetic modulo 2^32.
    const std::uint32_t elapsed_ms = now_tick - last_input_tick;
    return static_cast<double>(elapsed_ms) / 1000.0;
}

std::optional<double> query_idle_seconds()
{
    LASTINPUTINFO info{};
    info.cbSize = sizeof(info);
    if (!GetLastInputInfo(&info))
        return std::nullopt;
    // Read the present tick after the last input, so that it is never older.
    const DWORD now = GetTickCount();
    return idle_seconds_between(static_cast<std::uint32_t>(info.dwTime), static_cast<std::uint32_t>(now));
}

} // namespace win32
