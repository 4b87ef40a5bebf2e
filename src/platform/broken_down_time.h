#pragma once

// A time_t split into its calendar fields, in local time or in UTC, with the
// thread-safe call of each system. Header-only and free of Qt, so the
// platform layer can use it too.

#include <ctime>

inline std::tm local_tm(std::time_t t)
{
    std::tm tm{};
#ifdef _WIN32
    localtime_s(&tm, &t);
#else
    localtime_r(&t, &tm);
#endif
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
