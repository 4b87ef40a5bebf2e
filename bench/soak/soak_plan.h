#pragma once

// What the simulated user does: a deterministic plan of events per day of the
// run, in true time (seconds since the epoch). Working days of about 700
// window switches with idle gaps, a lunch break behind a locked screen, a
// meeting, a pinned task and a focus session; a late Thursday session across
// midnight, a late Saturday session across the night of a daylight-saving
// change, quiet Sundays; the clock set by hand and a full disk where the run
// asks for them.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace soak {

enum class Kind : char {
    front = 'W',      // a window in front (arg: its index), input going on
    meeting = 'M',    // the meeting program in front (arg: its index), no input
    own = 'O',        // the tracker's own window in front, input going on
    pause = 'P',      // input stops, the window stays in front
    lock = 'L',       // the screen is locked (input stops)
    unlock = 'U',     // the screen is unlocked
    task_set = 'T',   // a task is pinned by hand
    task_clear = 't', // the pinned task is taken off
    focus_on = 'F',
    focus_off = 'f',
    step = 'X',       // the system clock is set by hand (arg: seconds)
    disk_full = 'D',  // the next database write finds the disk full
};

struct Event
{
    std::int64_t t = 0;
    Kind kind = Kind::front;
    std::int64_t arg = 0;
};

struct WindowDef
{
    std::string app;
    std::string title;
    std::uint32_t pid = 0;
    std::string path;
};

// Index 0 is the meeting program; every other index a window of work or leisure.
const std::vector<WindowDef> &windows();

struct Stretch
{
    int year = 0, month = 0, day = 0; // the first date
    int days = 0;
};

struct ClockStep
{
    int day = 0;           // index of the day, from 1
    int second_of_day = 0; // true seconds after local midnight
    std::int64_t delta = 0;
};

struct RunSpec
{
    std::vector<Stretch> stretches; // consecutive dates each; the machine is off between them
    std::vector<ClockStep> steps;
    int disk_full_day = 0; // 0: never
    int disk_full_second = 0;
    std::vector<int> kill_days; // a kill during the active hours of each of these days
    std::uint64_t seed = 1;
    int idle_threshold = 300; // seconds

    int total_days() const;
    // Local midnight (true time) of day `day` (from 1).
    std::int64_t day_start(int day) const;
    // The local midnight that ends day `day` (true time).
    std::int64_t day_end(int day) const;
    std::string date_text(int day) const; // "%Y-%m-%d"
    int stretch_of(int day) const;        // index into stretches
    bool last_of_stretch(int day) const;
    // The day index whose plan holds true time `t` (its events may run past
    // its midnight); 0 before the first day.
    int day_at(std::int64_t t) const;
    // The offset of the system clock at true time `t`: the steps before it.
    std::int64_t offset_at(std::int64_t t) const;

    // "--stretch 2025-03-10:40", "--step 55@11:00=-3600", "--disk-full 5@10:30",
    // "--kills 11,21", "--seed 7"; false with `error` set on a bad option.
    bool parse_option(const std::string &name, const std::string &value, std::string &error);
    std::vector<std::string> to_args() const;
};

// The events of one day, in time order (ties keep the plan's order).
std::vector<Event> day_plan(const RunSpec &spec, int day);

// The events of the days `first` to `last`, read day by day.
class EventStream
{
public:
    EventStream(const RunSpec &spec, int first_day, int last_day);
    // The time of the next event after `t`; -1 when there is none.
    std::int64_t next_after(std::int64_t t);
    // The events at exactly `t`, in order (those before `t` are passed over).
    std::vector<Event> take_at(std::int64_t t);
    // The first event of `kind` at or after `t`; -1 when there is none.
    std::int64_t first_of(Kind kind, std::int64_t t);

private:
    void fill_until(std::int64_t t);
    const RunSpec &spec_;
    int next_day_;
    int last_day_;
    std::deque<Event> buf_; // the events not passed yet
};

// The active span of a day (its first and last events); {0, 0} for an empty day.
std::pair<std::int64_t, std::int64_t> active_span(const RunSpec &spec, int day);

} // namespace soak
