#include "ui/widgets/entry_span.h"

#include <QTime>

#include <cmath>

int start_minute_of_day(const TimelineEntry &entry)
{
    const QTime t = entry.start_time.time();
    return t.hour() * 60 + t.minute();
}

std::optional<double> entry_length_minutes(const TimelineEntry &entry)
{
    if (!entry.start_time.is_valid())
        return std::nullopt;
    double minutes = 0.0;
    if (entry.duration)
        minutes = *entry.duration / 60;
    else if (entry.end_time.is_valid())
        minutes = entry.start_time.secs_to(entry.end_time) / 60;
    else
        return std::nullopt;
    if (!std::isfinite(minutes))
        return std::nullopt;
    return minutes;
}
