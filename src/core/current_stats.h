#pragma once

#include "core/running_session.h"
#include "core/shared_timeline.h"
#include "core/timeline_entry.h"

#include <QMetaType>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

// Seconds per name (category or project), in the order the names first got time.
class SecondsByName
{
public:
    using Item = std::pair<QString, double>;

    void add(const QString &name, double seconds)
    {
        for (auto &item : items_) {
            if (item.first == name) {
                item.second += seconds;
                return;
            }
        }
        items_.emplace_back(name, seconds);
    }
    double value(const QString &name) const
    {
        for (const auto &item : items_)
            if (item.first == name)
                return item.second;
        return 0.0;
    }
    bool contains(const QString &name) const
    {
        for (const auto &item : items_)
            if (item.first == name)
                return true;
        return false;
    }
    bool empty() const { return items_.empty(); }
    std::size_t size() const { return items_.size(); }
    void clear() { items_.clear(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    bool operator==(const SecondsByName &) const = default;

private:
    std::vector<Item> items_;
};

// Today's figures as `Tempovia::get_current_stats` reports them once a second.
// A snapshot: every member is a copy or, for the timeline, a list that never
// changes, so it can be read on any thread and copied cheaply.
struct CurrentStats
{
    double total_time = 0.0;        // saved + the running session's elapsed seconds
    double productive_time = 0.0;   // saved sessions only
    double unproductive_time = 0.0; // saved sessions only
    double efficiency = 0.0;        // productive_time / total_time * 100, 0 when nothing counted
    SecondsByName category_stats;
    SecondsByName project_stats;
    bool is_idle = false;
    bool is_paused = false;
    QString pause_reason;           // "manual", "api", "screen_lock" or ""
    std::optional<RunningSession> current_session; // duration = whole elapsed seconds
    SharedTimeline today_sessions;                 // the running entry last, without duration
    int distractions = 0;
    double longest_focus = 0.0;
    double current_focus = 0.0;
    double yesterday_productive_sec = 0.0;
    std::optional<int> peak_hour;          // 0..23
    std::optional<QString> top_time_eater; // process name
    QString active_task_title;
    bool is_focus_mode = false;
};

Q_DECLARE_METATYPE(CurrentStats)
