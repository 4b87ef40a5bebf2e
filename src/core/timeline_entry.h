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

struct JournalRow;

// The entry of a day's pictures made from a journal row: it ends at the row's
// `date_str` and `time_str` (read strictly as "yyyy-MM-dd" and "HH:mm:ss"),
// starts `duration` seconds earlier (possibly on the day before), is
// productive when the row's mark is "Да", and carries the row's category,
// project and bound task title; no window record. None when the date or the
// time does not read or the duration is not positive (the journal reads a
// NULL or text duration as 0).
std::optional<TimelineEntry> journal_timeline_entry(const JournalRow &row);

Q_DECLARE_METATYPE(TimelineEntry)
