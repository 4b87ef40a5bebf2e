#pragma once

#include "core/current_stats.h"
#include "utils/local_time.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

class ConfigManager;
class QObject;
class TrackerClock;

// Spares the GUI thread the passes that would change nothing.
//
// While the window's statistics pass reaches nothing on screen (the dashboard
// hidden, minimized or behind another page, no overlay, no focus session), a
// record that differs from the one the pass last handled only by the time
// gone by has an effect only when one of the pass's checks reaches its next
// threshold: the streak notice, a category limit, the deep-work achievement,
// a new hour (the coach, the hour-bound achievements, a new day), the tray
// line's efficiency, a settings change. After such a pass the window grants
// those terms; the tracker thread then keeps each record that stays within
// them instead of sending it, so the GUI thread sleeps until a record leaves
// them. Any event the GUI thread handles withdraws the grant first (whatever
// it changes on the window's side is then seen by the next pass) and hands
// the newest kept record back, so what the window holds stays current.
class QuietPasses
{
public:
    // What the last pass saw and the figures its checks wait for.
    struct Terms
    {
        CurrentStats seen;                  // the record the pass handled
        std::uint64_t settings_generation = 0; // of the settings as the pass began
        TrackerClock *clock = nullptr;      // the pass's clock (outlives the grant)
        LocalDateTime hour_start;           // the clock's hour during the pass
        // The running session's whole seconds stay below this.
        std::int64_t duration_below = std::numeric_limits<std::int64_t>::max();
        // The day's longest focus stays below this (seconds).
        double longest_focus_below = std::numeric_limits<double>::infinity();
        // The tray line's efficiency, in whole percent: none when not shown.
        std::optional<std::int64_t> efficiency_percent;
        // Sums over the last timeline entry: `spent` plus the entry's time
        // (within `window` when there is one) stays below `threshold`, the
        // same sum as the limit check's.
        struct EntryBound
        {
            double spent = 0;
            double threshold = 0;
            std::optional<std::pair<LocalDateTime, LocalDateTime>> window;
        };
        std::vector<EntryBound> last_entry_bounds;

        // Lowers the session's bound to `below`.
        void session_below(std::int64_t below) { duration_below = std::min(duration_below, below); }
    };

    explicit QuietPasses(ConfigManager &config);

    // GUI thread: the terms of the pass just made.
    void grant(Terms terms);
    // GUI thread: the next record goes to the window. Returns the newest
    // record kept since the grant, if any.
    std::optional<CurrentStats> withdraw();
    bool granted() const { return granted_; } // GUI thread

    // Tracker thread: true when `record` is within the granted terms; it is
    // then kept (the newest one) and not to be sent.
    bool keep(const CurrentStats &record);

    // Whether `now` (as the record's pass sees it) stays within the terms;
    // exposed for the tests of the terms.
    static bool within(const Terms &terms, const CurrentStats &record, std::uint64_t generation,
                       const LocalDateTime &now);
    // Equal in everything but what the passing of time moves: the day's
    // total and efficiency, the running session's duration, the running
    // entry's end, the focus figures, the peak hour and the top time eater.
    static bool same_but_time(const CurrentStats &a, const CurrentStats &b);
    // The start of the hour of `t` (the naive wall clock).
    static LocalDateTime hour_of(const LocalDateTime &t);

    // An application event filter that, before the GUI thread handles any
    // event, withdraws the grant and hands the record kept last (if any) to
    // `take`. It is removed when the object goes.
    static std::unique_ptr<QObject> make_guard(QuietPasses &passes,
                                               std::function<void(const CurrentStats &)> take);

private:
    ConfigManager &config_;
    bool granted_ = false; // GUI thread's view, for a cheap check per event
    std::mutex mutex_;     // guards terms_ and kept_
    std::optional<Terms> terms_;
    std::optional<CurrentStats> kept_;
};
