#include "core/timeline_figures.h"

#include "core/idle_category.h"

void TimelineFigures::HourSums::add(const TimelineEntry &entry)
{
    if (!entry.productive)
        return;
    const int hour = entry.start_time.time().hour();
    if (hour < 0 || hour > 23)
        return;
    bool seen = false;
    for (int i = 0; i < hours_seen && !seen; ++i)
        seen = order[i] == hour;
    if (!seen)
        order[hours_seen++] = hour;
    sums[hour] += entry.length();
}

std::optional<QString> TimelineFigures::eater_of(const TimelineEntry &entry, bool previous_productive)
{
    if (entry.category == kIdleCategory || !previous_productive || entry.productive)
        return std::nullopt;
    return entry.window_info.app_name.empty() ? QStringLiteral("Unknown")
                                              : QString::fromStdString(entry.window_info.app_name);
}

void TimelineFigures::add(const TimelineEntry &entry)
{
    hours_.add(entry);
    if (entry.category == kIdleCategory)
        return;
    if (const std::optional<QString> app = eater_of(entry, previous_productive_)) {
        bool found = false;
        for (auto &[name, count] : eaters_) {
            if (name == *app) {
                ++count;
                found = true;
                break;
            }
        }
        if (!found)
            eaters_.emplace_back(*app, 1);
    }
    previous_productive_ = entry.productive;
}

std::optional<int> TimelineFigures::peak_hour(const TimelineEntry *last) const
{
    HourSums hours = hours_;
    if (last)
        hours.add(*last);
    if (hours.hours_seen == 0)
        return std::nullopt;
    int best = hours.order[0];
    for (int i = 1; i < hours.hours_seen; ++i)
        if (hours.sums[hours.order[i]] > hours.sums[best])
            best = hours.order[i];
    return best;
}

std::optional<QString> TimelineFigures::top_time_eater(const TimelineEntry *last) const
{
    // The last entry's count, added without copying the counts.
    const std::optional<QString> extra = last ? eater_of(*last, previous_productive_) : std::nullopt;
    bool extra_counted = false;
    const QString *best = nullptr;
    int best_count = 0;
    for (const auto &[name, count] : eaters_) {
        int n = count;
        if (extra && !extra_counted && name == *extra) {
            ++n;
            extra_counted = true;
        }
        if (!best || n > best_count) {
            best = &name;
            best_count = n;
        }
    }
    if (extra && !extra_counted && (!best || 1 > best_count))
        return *extra;
    if (!best)
        return std::nullopt;
    return *best;
}
