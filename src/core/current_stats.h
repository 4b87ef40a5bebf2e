#pragma once

#include "core/running_session.h"
#include "core/shared_timeline.h"
#include "core/timeline_entry.h"

#include <QMetaType>
#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

// Seconds per name (category or project), in the order the names first got time.
// Copies share one list, so the statistics record handed out every second
// copies no names; a change makes a new list.
class SecondsByName
{
public:
    using Item = std::pair<QString, double>;

    // Makes a new list (a session closed): the copies already handed out keep theirs.
    void add(const QString &name, double seconds)
    {
        auto items = items_ ? std::make_shared<std::vector<Item>>(*items_) : std::make_shared<std::vector<Item>>();
        bool found = false;
        for (auto &item : *items) {
            if (item.first == name) {
                item.second += seconds;
                found = true;
                break;
            }
        }
        if (!found)
            items->emplace_back(name, seconds);
        items_ = std::move(items);
    }
    double value(const QString &name) const
    {
        for (const auto &item : list())
            if (item.first == name)
                return item.second;
        return 0.0;
    }
    bool contains(const QString &name) const
    {
        for (const auto &item : list())
            if (item.first == name)
                return true;
        return false;
    }
    bool empty() const { return !items_ || items_->empty(); }
    std::size_t size() const { return items_ ? items_->size() : 0; }
    void clear() { items_.reset(); }
    auto begin() const { return list().begin(); }
    auto end() const { return list().end(); }
    bool operator==(const SecondsByName &other) const { return list() == other.list(); }

private:
    const std::vector<Item> &list() const
    {
        static const std::vector<Item> none;
        return items_ ? *items_ : none;
    }
    std::shared_ptr<const std::vector<Item>> items_; // never changed once made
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
    SharedSession current_session; // duration = whole elapsed seconds; shared by the record's copies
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
