#pragma once

#include "platform/window_info.h"
#include "utils/local_time.h"

#include <QMetaType>
#include <QString>

#include <optional>

// One item of today's session list, read by the timelines, the limit checks,
// the reports and today's statistics.
//  - Sessions the engine closed carry their fractional `duration` and the full
//    (unmasked) window record; `task_title` is the session's task hint.
//  - Sessions read back from the database carry the stored whole seconds, a
//    window record with `app_name` and the stored (masked) `window_title`
//    only, and the bound task's title when it has one.
//  - The entry that stands for the running session has no `duration`; its
//    `end_time` is the moment the statistics were taken.
struct TimelineEntry
{
    LocalDateTime start_time;
    LocalDateTime end_time;
    bool productive = false;
    QString category;
    std::optional<double> duration;
    std::optional<QString> project;
    QString task_title;
    WindowInfo window_info;

    // The entry's length in seconds: `duration` when present, else end - start.
    double length() const { return duration ? *duration : start_time.secs_to(end_time); }
};

Q_DECLARE_METATYPE(TimelineEntry)
