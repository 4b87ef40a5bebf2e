#include "ui/chart_parts.h"

#include "core/current_stats.h"

CategorySeconds CategorySeconds::of(const PeriodStats &stats)
{
    CategorySeconds out;
    out.items.reserve(stats.category_stats.size());
    for (const auto &[name, seconds] : stats.category_stats)
        out.items.emplace_back(name, static_cast<double>(seconds));
    return out;
}

CategorySeconds CategorySeconds::of(const CurrentStats &stats)
{
    CategorySeconds out;
    out.items.reserve(stats.category_stats.size());
    for (const auto &[name, seconds] : stats.category_stats)
        out.items.emplace_back(name, seconds);
    return out;
}
