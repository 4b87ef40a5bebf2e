#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The record of the window in front, as the tracking engine keeps it. All text
// is UTF-8. Forms:
// - probe form: window_id "win_<digits>" (hash of app_name, title and pid);
// - fallback form (nothing in front, or no window services): window_id
//   "fallback_<epoch seconds>", app_name "Unknown", title "Unknown Window",
//   empty app_path, pid 0;
// - local-API form (built by the engine): window_id "api_<12 hex digits>",
//   classifier_override "Local API";
// - idle form (built by the engine): window_id "idle_session", app_name "System Idle".
struct WindowInfo
{
    std::string window_id;
    std::string app_name;
    std::string window_title;
    std::string app_path;
    std::int64_t pid = 0;
    std::string timestamp; // local time, ISO text with microseconds unless zero
    std::optional<std::string> classifier_override;

    bool operator==(const WindowInfo &) const = default;
};
