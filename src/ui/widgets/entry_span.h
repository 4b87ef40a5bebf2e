#pragma once

#include "core/timeline_entry.h"

#include <optional>

// Where a timeline entry lies on a 24-hour axis, as the day charts read it.

// The minute of the day at which the entry starts: the hour and minute of its
// own wall-clock start (seconds and the date are ignored).
int start_minute_of_day(const TimelineEntry &entry);

// The entry's length in minutes: `duration` / 60 when it has a duration, else
// (end_time - start_time) / 60 when it has an end. None when the entry has no
// usable start, has neither a duration nor an end, or its length is not a
// finite number.
std::optional<double> entry_length_minutes(const TimelineEntry &entry);
