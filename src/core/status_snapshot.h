#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <string>

// The few figures of today that a status line shows, taken by
// `Tempovia::get_status_snapshot` under the engine lock without copying
// today's timeline. Every value is the one `get_current_stats` reports at
// the same moment.
struct StatusSnapshot
{
    // The running session's part of it.
    struct Session
    {
        std::string app_name;     // UTF-8, as probed
        std::string window_title; // UTF-8, raw (unmasked)
        QString category;
        bool productive = false;
        std::int64_t duration = 0; // whole seconds since the session began
        std::optional<QString> project;
    };

    bool is_paused = false;
    bool is_focus_mode = false;
    QString pause_reason;           // "manual", "api", "screen_lock" or ""
    double productive_time = 0.0;   // saved sessions only
    double unproductive_time = 0.0; // saved sessions only
    double efficiency = 0.0;        // per cent; the running session counts in the denominator
    double current_focus = 0.0;     // the productive run at the end of today, the running session included
    int distractions = 0;
    std::optional<Session> current_session;
};
