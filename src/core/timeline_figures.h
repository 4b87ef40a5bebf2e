#pragma once

#include "core/timeline_entry.h"

#include <QString>

#include <array>
#include <optional>
#include <utility>
#include <vector>

// Two figures of today's timeline, kept up to date entry by entry as the day
// grows, so that the once-a-second statistics need not walk the whole day:
//  - the peak hour: each productive entry's whole length goes to the hour of
//    its start; the hour with the largest sum, on equal sums the one that
//    first received time;
//  - the top time eater: the application most often switched to right after
//    productive work (an unproductive entry after a productive one, idle
//    entries passed over and "Unknown" for an entry without an application);
//    on equal counts the one counted first.
// Both are read with one more entry at the end (the running session's),
// which is not kept. The sums are made in list order, so the figures equal
// those of a walk over the whole list.
class TimelineFigures
{
public:
    void add(const TimelineEntry &entry);
    void clear() { *this = TimelineFigures(); }

    std::optional<int> peak_hour(const TimelineEntry *last = nullptr) const;
    std::optional<QString> top_time_eater(const TimelineEntry *last = nullptr) const;

private:
    struct HourSums
    {
        std::array<double, 24> sums{};
        std::array<int, 24> order{}; // hours in the order they first got time
        int hours_seen = 0;
        void add(const TimelineEntry &entry);
    };
    // The application an entry counts for when it follows productive work,
    // or none when it is not counted.
    static std::optional<QString> eater_of(const TimelineEntry &entry, bool previous_productive);

    HourSums hours_;
    std::vector<std::pair<QString, int>> eaters_; // in the order first counted
    bool previous_productive_ = false;            // of the last entry that was not idle
};
