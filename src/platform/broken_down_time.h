#pragma once

// A time_t split into its calendar fields, in local time or in UTC, with the
// thread-safe call of each system. Header-only and free of Qt, so the
// platform layer can use it too.

#include <ctime>

// The last second converted on each thread is kept: the steps of one
// tracking pass ask for the same second several times. A new second is
// converted afresh, so a daylight-saving change is followed to the second.
inline std::tm local_tm(std::time_t t)
{
    struct Converted
    {
        std::time_t t = 0;
        std::tm tm{};
        bool valid = false;
    };
    thread_local Converted last;
    if (last.valid && last.t == t)
        return last.tm;
    std::tm tm{};
#ifdef _WIN32
    localtime_s(&tm, &t);
#else
    localtime_r(&t, &tm);
#endif
    last = Converted{t, tm, true};
    return tm;
}

inline std::tm utc_tm(std::time_t t)
{
    std::tm tm{};
#ifdef _WIN32
    gmtime_s(&tm, &t);
#else
    gmtime_r(&t, &tm);
#endif
    return tm;
}
