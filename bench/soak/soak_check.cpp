// The checks of an endurance run. The sessions the tracker should have
// stored are worked out from the events the engine processes showed it (the
// fake platform's log), by the tracking rules: a session per window in
// front, cut when another window comes to the front, when the user has been
// away for the idle threshold (the session ends at the last input and an idle
// period begins there), at a screen lock, when a task is pinned or taken
// off, and where the clock shown changed (by hand or for daylight saving); a
// session lasts the true seconds between its ends. Each expected session must
// be stored once; at a kill only the newest ones, at most a write buffer's
// worth, may be missing.
#include "soak_check.h"
#include "soak_files.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <vector>

namespace soak {

namespace {

constexpr int kBufferSize = 10;
constexpr double kRssGrowthLimit = 0.05;

struct LogLine
{
    std::int64_t t = 0;
    char kind = 0;
    std::int64_t arg = 0;
    std::string wall;
    std::string extra;
};

struct Expected
{
    std::string start_wall, end_wall;
    std::int64_t t0 = 0, t1 = 0;
    std::string app;
    bool idle = false;
    int life = 0;
    std::string key() const { return start_wall + "|" + end_wall + "|" + std::to_string(t1 - t0) + "|" + app; }
};

std::vector<LogLine> read_log(const std::string &path)
{
    std::vector<LogLine> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        LogLine l;
        std::string kind;
        s >> l.t >> kind >> l.arg >> l.wall >> l.extra;
        if (!kind.empty()) {
            l.kind = kind[0];
            out.push_back(l);
        }
    }
    return out;
}

// The tracking rules over the events shown.
struct Reference
{
    int threshold = 300;
    std::vector<Expected> sessions;
    std::vector<std::pair<int, std::int64_t>> kills; // life ended, at true time
    int life = 0;
    int midnight_crossings = 0;

    struct Running
    {
        std::int64_t t0;
        std::string wall0;
        std::string app;
        bool idle;
    };
    std::optional<Running> cur;
    bool paused = false, input = true, meeting = false;
    std::int64_t pause_t = 0;
    std::string pause_wall;
    int front = -1;

    void close(std::int64_t t, const std::string &wall)
    {
        if (cur && t - cur->t0 >= 1) {
            Expected e{cur->wall0, wall, cur->t0, t, cur->app, cur->idle, life};
            if (e.start_wall.substr(0, 10) != e.end_wall.substr(0, 10))
                ++midnight_crossings;
            sessions.push_back(e);
        }
        cur.reset();
    }
    void begin(std::int64_t t, const std::string &wall, int window)
    {
        cur = Running{t, wall, windows().at(static_cast<std::size_t>(window)).app, false};
    }

    void feed(const LogLine &l)
    {
        // Away for the threshold: the session ends at the last input.
        if (!input && !paused && !meeting && cur && !cur->idle && l.t > pause_t + threshold) {
            close(pause_t, pause_wall);
            cur = Running{pause_t, pause_wall, "System Idle", true};
        }
        switch (l.kind) {
        case 'S':
            ++life;
            cur.reset();
            paused = false;
            input = true;
            meeting = false;
            front = -1;
            break;
        case 'K':
            kills.emplace_back(life, l.t);
            cur.reset(); // the running session dies with the process
            break;
        case 'E':
            close(l.t, l.wall);
            break;
        case 'W':
        case 'M': {
            const int w = static_cast<int>(l.arg);
            if (cur && cur->idle)
                close(l.t, l.wall);
            if (!(cur && front == w)) {
                close(l.t, l.wall);
                begin(l.t, l.wall, w);
            }
            front = w;
            meeting = l.kind == 'M';
            input = !meeting;
            if (!input) {
                pause_t = l.t;
                pause_wall = l.wall;
            }
            break;
        }
        case 'O':
            input = true;
            break;
        case 'P':
            if (input) {
                pause_t = l.t;
                pause_wall = l.wall;
            }
            input = false;
            break;
        case 'L':
            close(l.t, l.wall);
            paused = true;
            input = false;
            pause_t = l.t;
            pause_wall = l.wall;
            break;
        case 'U':
            paused = false;
            break;
        case 'T':
        case 't':
            if (cur && !paused && !cur->idle) {
                close(l.t, l.wall);
                begin(l.t, l.wall, front);
            }
            break;
        case 'C': {
            // The clock shown changed: the running session ends in the old
            // time and goes on in the new.
            if (cur) {
                const Running was = *cur;
                close(l.t, l.extra);
                cur = Running{l.t, l.wall, was.app, was.idle};
            }
            if (!input && !pause_wall.empty()) {
                const auto shift = seconds_between(l.extra, l.wall);
                pause_wall = shifted(pause_wall, shift);
            }
            break;
        }
        default:
            break;
        }
    }

    static std::int64_t epoch_of(const std::string &wall)
    {
        std::tm tm{};
        std::sscanf(wall.c_str(), "%d-%d-%dT%d:%d:%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour, &tm.tm_min,
                    &tm.tm_sec);
        tm.tm_year -= 1900;
        tm.tm_mon -= 1;
        return static_cast<std::int64_t>(timegm(&tm));
    }
    static std::int64_t seconds_between(const std::string &a, const std::string &b) { return epoch_of(b) - epoch_of(a); }
    static std::string shifted(const std::string &wall, std::int64_t by)
    {
        const std::time_t t = static_cast<std::time_t>(epoch_of(wall) + by);
        std::tm tm{};
        gmtime_r(&t, &tm);
        char buf[32];
        std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
        return buf;
    }
};

struct Row
{
    std::string start, end, app, date, category;
    std::int64_t duration = 0;
    std::string key() const { return start + "|" + end + "|" + std::to_string(duration) + "|" + app; }
};

std::vector<Row> read_rows(const std::string &path)
{
    std::vector<Row> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        Row r;
        std::string duration;
        std::getline(s, r.start, '\t');
        std::getline(s, r.end, '\t');
        std::getline(s, duration, '\t');
        std::getline(s, r.app, '\t');
        std::getline(s, r.date, '\t');
        std::getline(s, r.category, '\t');
        r.duration = std::stoll(duration);
        out.push_back(r);
    }
    return out;
}

struct DayLine
{
    bool yesterday = false; // a "yday" line: the engine's figure of yesterday
    std::string date;
    std::map<std::string, std::int64_t> v;
};

std::vector<DayLine> read_metrics(const std::string &path)
{
    std::vector<DayLine> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string word;
        DayLine d;
        s >> word >> d.date;
        d.yesterday = word == "yday";
        std::string key;
        std::int64_t value;
        while (s >> key >> value)
            d.v[key] = value;
        out.push_back(d);
    }
    return out;
}

std::string thousands(std::int64_t n)
{
    std::string s = std::to_string(n < 0 ? -n : n);
    for (int i = static_cast<int>(s.size()) - 3; i > 0; i -= 3)
        s.insert(static_cast<std::size_t>(i), ",");
    return (n < 0 ? "-" : "") + s;
}

std::string fixed(double v, int digits)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", digits, v);
    return buf;
}

struct Table
{
    std::vector<std::pair<std::string, std::string>> rows;
    bool ok = true;
    void add(const std::string &name, const std::string &value, bool good = true)
    {
        rows.emplace_back(name, value + (good ? "" : "   <-- FAILS"));
        ok = ok && good;
    }
    void print(const std::string &title) const
    {
        std::size_t width = 0;
        for (const auto &r : rows)
            width = std::max(width, r.first.size());
        std::cout << title << "\n";
        for (const auto &r : rows)
            std::cout << "  " << r.first << std::string(width - r.first.size() + 2, ' ') << r.second << "\n";
    }
};

// Days in a row, ending on the last day that met the goal, on which the
// productive time met the day's goal (hours, Monday first).
int streak(const std::map<std::string, double> &productive, const std::vector<std::string> &dates)
{
    static const double goals[7] = {4, 4, 4, 4, 4, 0, 0};
    int run = 0, last_run = 0;
    std::string prev;
    for (const std::string &d : dates) {
        std::tm tm{};
        std::sscanf(d.c_str(), "%d-%d-%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday);
        tm.tm_year -= 1900;
        tm.tm_mon -= 1;
        tm.tm_hour = 12;
        const std::time_t tt = timegm(&tm);
        std::tm w{};
        gmtime_r(&tt, &w);
        const double goal = goals[(w.tm_wday + 6) % 7] * 3600;
        const auto it = productive.find(d);
        const bool met = goal > 0 && it != productive.end() && it->second >= goal;
        if (met) {
            const bool follows = !prev.empty() && Reference::seconds_between(prev + "T00:00:00", d + "T00:00:00") == 86400;
            run = follows ? run + 1 : 1;
            last_run = run;
            prev = d;
        }
    }
    return last_run;
}

} // namespace

bool check_run(const std::string &work, const RunSpec &spec, const RunFigures &figures)
{
    const std::vector<LogLine> log = read_log(work + "/" + kEventLog);
    const std::vector<Row> rows = read_rows(work + "/" + kRows);
    const std::vector<DayLine> metrics = read_metrics(work + "/" + kMetricsLog);
    nlohmann::json final_json;
    {
        std::ifstream in(work + "/" + kFinal);
        final_json = nlohmann::json::parse(in, nullptr, false);
    }
    Table table;
    if (final_json.is_discarded() || !final_json.is_object()) {
        std::cout << "soak " << figures.label << ": the final figures are missing\n";
        return false;
    }

    // ------------------------------------------------------------ sessions
    Reference ref;
    ref.threshold = spec.idle_threshold;
    for (const LogLine &l : log)
        ref.feed(l);

    std::map<std::string, int> stored;
    for (const Row &r : rows)
        ++stored[r.key()];
    std::map<std::string, int> expected_count;
    for (const Expected &e : ref.sessions)
        ++expected_count[e.key()];

    int duplicates = 0, unexpected = 0;
    std::vector<std::string> unexpected_examples;
    for (const auto &[key, n] : stored) {
        const int want = expected_count.count(key) ? expected_count[key] : 0;
        if (n > want && want > 0)
            duplicates += n - want;
        if (want == 0) {
            unexpected += n;
            if (unexpected_examples.size() < 3)
                unexpected_examples.push_back(key);
        }
    }
    // Missing sessions: per life, those at the end of a life ended by a kill
    // may be lost (the write buffer); any other is a fault.
    std::map<int, std::vector<const Expected *>> by_life;
    for (const Expected &e : ref.sessions)
        by_life[e.life].push_back(&e);
    std::set<int> killed_lives;
    for (const auto &[life, t] : ref.kills)
        killed_lives.insert(life);
    std::map<std::string, int> remaining = stored;
    int missing_bad = 0, lost_at_kills = 0, worst_kill_loss = 0;
    std::vector<std::string> missing_examples;
    for (auto &[life, list] : by_life) {
        std::vector<bool> found(list.size());
        for (std::size_t i = 0; i < list.size(); ++i) {
            auto it = remaining.find(list[i]->key());
            found[i] = it != remaining.end() && it->second > 0;
            if (found[i])
                --it->second;
        }
        std::size_t tail = list.size();
        if (killed_lives.count(life))
            while (tail > 0 && !found[tail - 1])
                --tail;
        const int lost_here = static_cast<int>(list.size() - tail);
        lost_at_kills += lost_here;
        worst_kill_loss = std::max(worst_kill_loss, lost_here);
        for (std::size_t i = 0; i < tail; ++i) {
            if (!found[i]) {
                ++missing_bad;
                if (missing_examples.size() < 3)
                    missing_examples.push_back(list[i]->key());
            }
        }
    }
    int rows_dated_wrong = 0, rows_across_midnight = 0;
    for (const Row &r : rows) {
        if (r.date != r.end.substr(0, 10))
            ++rows_dated_wrong;
        if (r.start.substr(0, 10) != r.end.substr(0, 10))
            ++rows_across_midnight;
    }
    int clock_changes = 0, steps = 0, full_disk_hits = 0;
    for (const LogLine &l : log) {
        clock_changes += l.kind == 'C';
        steps += l.kind == 'X';
        full_disk_hits += l.kind == 'Y';
    }

    const std::int64_t days_lived = static_cast<std::int64_t>(final_json["days"].size());
    table.add("simulated days", std::to_string(spec.total_days()) + " (" + spec.date_text(1) + " .. "
                                    + spec.date_text(spec.total_days()) + "), " + std::to_string(days_lived)
                                    + " dates in the database");
    table.add("clock changes seen", std::to_string(clock_changes) + " (" + std::to_string(steps)
                                        + " set by hand, the others daylight saving)");
    table.add("kills and restarts", std::to_string(figures.kills) + " (SIGKILL of the engine process)");
    table.add("sessions expected (probe log)", thousands(static_cast<std::int64_t>(ref.sessions.size())));
    table.add("sessions stored", thousands(static_cast<std::int64_t>(rows.size())));
    table.add("lost at kills (write buffer)",
              std::to_string(lost_at_kills) + ", at most " + std::to_string(worst_kill_loss) + " per kill (bound "
                  + std::to_string(kBufferSize) + ")",
              worst_kill_loss <= kBufferSize);
    table.add("lost elsewhere", std::to_string(missing_bad) + (missing_examples.empty() ? "" : "  e.g. " + missing_examples[0]),
              missing_bad == 0);
    table.add("stored twice / not expected",
              std::to_string(duplicates) + " / " + std::to_string(unexpected)
                  + (unexpected_examples.empty() ? "" : "  e.g. " + unexpected_examples[0]),
              duplicates == 0 && unexpected == 0);
    table.add("sessions across midnight", std::to_string(rows_across_midnight) + " stored whole, "
                                              + std::to_string(rows_dated_wrong) + " not under the date of their end",
              rows_dated_wrong == 0 && rows_across_midnight >= ref.midnight_crossings - lost_at_kills);
    table.add("disk full for one write", std::to_string(full_disk_hits) + " failed write, no session lost",
              missing_bad == 0 && (spec.disk_full_day == 0 || full_disk_hits == 1));

    // ------------------------------------------------------------ totals
    const std::int64_t day_mismatch = final_json.value("day_mismatches", -1);
    const std::int64_t summary_diff = final_json.value("summary_rows_differing", -1);
    table.add("day totals = sum of their sessions", day_mismatch == 0 ? "all days" : std::to_string(day_mismatch) + " days differ",
              day_mismatch == 0);
    table.add("summary tables = activities", summary_diff == 0 ? "equal" : std::to_string(summary_diff) + " rows differ",
              summary_diff == 0);

    // ------------------------------------------------------------ the window's figures
    const auto &et = final_json["engine_today"];
    const auto &st = final_json["stored_today"];
    bool today_ok = std::fabs(et["productive"].get<double>() - st["productive"].get<double>()) < 0.5
                    && std::fabs(et["unproductive"].get<double>() - st["unproductive"].get<double>()) < 0.5;
    for (const auto &[name, sec] : st["categories"].items())
        today_ok = today_ok && std::fabs(et["categories"].value(name, 0.0) - sec.get<double>()) < 0.5;
    for (const auto &[name, sec] : et["categories"].items())
        today_ok = today_ok && std::fabs(st["categories"].value(name, 0.0) - sec.get<double>()) < 0.5;
    for (const auto &[name, sec] : st["projects"].items())
        today_ok = today_ok && std::fabs(et["projects"].value(name, 0.0) - sec.get<double>()) < 0.5;
    table.add("today's statistics (engine vs stored)",
              "productive " + fixed(et["productive"].get<double>(), 0) + " s / " + fixed(st["productive"].get<double>(), 0)
                  + " s, " + std::to_string(st["categories"].size()) + " categories",
              today_ok);

    // The engine's figures of each day (the last reported for the date).
    // The engine's figure of each day: its "yesterday" at the end of the day
    // after, else its figure of today at the day's last pass.
    std::map<std::string, double> engine_prod;
    for (const DayLine &d : metrics)
        if (!d.yesterday)
            engine_prod[d.date] = static_cast<double>(d.v.at("prod"));
    for (const DayLine &d : metrics)
        if (d.yesterday)
            engine_prod[d.date] = static_cast<double>(d.v.at("prod"));
    std::map<std::string, double> stored_prod;
    std::vector<std::string> stored_dates;
    for (const auto &[date, d] : final_json["days"].items()) {
        stored_prod[date] = d["productive"].get<double>();
        stored_dates.push_back(date);
    }
    int heat_bad = 0, heat_unreported = 0;
    for (const auto &day : final_json["heat_map"]) {
        const std::string date = day["date"];
        const double store = day["productive"].get<double>();
        const double raw = stored_prod.count(date) ? stored_prod[date] : 0.0;
        if (std::fabs(store - raw) > 0.5)
            ++heat_bad;
        if (!engine_prod.count(date)) {
            if (raw > 0)
                ++heat_unreported;
        } else if (std::fabs(engine_prod[date] - raw) > 0.5 * (1 + 0)) {
            ++heat_bad;
        }
    }
    table.add("heat map, 14 days (stored, engine)",
              heat_bad == 0 ? "equal" + (heat_unreported ? " (" + std::to_string(heat_unreported) + " days not reported)" : std::string())
                            : std::to_string(heat_bad) + " days differ",
              heat_bad == 0);
    int days_differing = 0, days_unreported = 0;
    std::vector<std::string> differing;
    for (const auto &[date, raw] : stored_prod) {
        if (!engine_prod.count(date)) {
            ++days_unreported;
            continue;
        }
        if (std::fabs(engine_prod[date] - raw) > 0.5) {
            ++days_differing;
            if (differing.size() < 3)
                differing.push_back(date + " engine " + fixed(engine_prod[date], 0) + " stored " + fixed(raw, 0));
        }
    }
    table.add("productive time per day (engine vs stored)",
              std::to_string(days_differing) + " of " + std::to_string(stored_prod.size()) + " days differ"
                  + (days_unreported ? ", " + std::to_string(days_unreported) + " not reported by a running engine" : "")
                  + (differing.empty() ? "" : "  e.g. " + differing[0]),
              days_differing == 0);
    const int streak_stored = streak(stored_prod, stored_dates);
    std::map<std::string, double> engine_or_missing;
    for (const std::string &d : stored_dates)
        if (engine_prod.count(d))
            engine_or_missing[d] = engine_prod[d];
    const int streak_engine = streak(engine_or_missing, stored_dates);
    table.add("streak (engine vs stored)", std::to_string(streak_engine) + " / " + std::to_string(streak_stored) + " days",
              streak_engine == streak_stored);
    const double deep_store = final_json["deep_all_time"].get<double>();
    const double deep_raw = final_json["raw_deep_all_time"].get<double>();
    table.add("rank: deep work all time (as shown, stored)",
              fixed(deep_store / 3600, 1) + " h / " + fixed(deep_raw / 3600, 1) + " h",
              std::fabs(deep_store - deep_raw) < 0.5);

    // ------------------------------------------------------------ the process
    std::vector<DayLine> days_seen;
    for (const DayLine &d : metrics)
        if (!d.yesterday)
            days_seen.push_back(d);
    // Lines written while tracking ran (the last one of the run comes after
    // the stop, with the lock listener ended).
    std::map<int, std::vector<const DayLine *>> lines_by_life;
    for (const DayLine &d : days_seen)
        if (!d.v.count("final") || d.v.at("final") == 0)
            lines_by_life[static_cast<int>(d.v.at("life"))].push_back(&d);
    auto day_index = [&](const DayLine &d) { return spec.day_at(d.v.at("true") - 1); };
    auto mb = [](std::int64_t kb_or_bytes, double unit) { return static_cast<double>(kb_or_bytes) / unit; };

    // Day 10 and day 90: the ends of the first and of the last process
    // life, both about ten days old; the later one started on nine times the
    // data, and its caches hold more of it from the start.
    if (spec.total_days() >= 20 && !days_seen.empty()) {
        const DayLine *day10 = nullptr;
        for (const DayLine &d : days_seen)
            if (!day10 && day_index(d) >= 10)
                day10 = &d;
        const DayLine &end = days_seen.back();
        const double a = mb(day10->v.at("rss"), 1024.0), b = mb(end.v.at("rss"), 1024.0);
        table.add("RSS day " + std::to_string(day_index(*day10)) + " / day " + std::to_string(day_index(end))
                      + " (processes 10 days old)",
                  fixed(a, 1) + " MB / " + fixed(b, 1) + " MB (" + (b >= a ? "+" : "") + fixed((b - a) / a * 100, 1) + " %)");
    }
    // Within each process life, from the day after SQLite's page caches had
    // filled to its last: the resident size, and the heap in use (all of the
    // allocator's arenas), which tells live memory from what the allocator
    // keeps for reuse; and of that, what lies outside SQLite, per day.
    double worst_rss = -1, worst_heap = -1, worst_own_per_day = -1e9;
    std::string worst_rss_at, worst_heap_at;
    std::int64_t fd_min = 1 << 30, fd_max = 0, th_min = 1 << 30, th_max = 0, wal_max = 0;
    int fd_spread = 0, thread_spread = 0;
    for (const auto &[life, lines] : lines_by_life) {
        // From the first day on which SQLite's caches had filled up.
        std::int64_t cache_top = 0;
        for (const DayLine *d : lines)
            cache_top = std::max(cache_top, d->v.at("sqlite"));
        std::size_t warm = 1;
        while (warm < lines.size() && static_cast<double>(lines[warm]->v.at("sqlite")) < 0.98 * static_cast<double>(cache_top))
            ++warm;
        ++warm; // and a day more, for the engine's own day-long lists to reach their size
        if (warm + 3 < lines.size()) {
            const DayLine &first = *lines[warm], &end = *lines.back();
            const std::string at = "process " + std::to_string(life) + ", " + first.date + " to " + end.date;
            const double a = static_cast<double>(first.v.at("rss")), b = static_cast<double>(end.v.at("rss"));
            if ((b - a) / a > worst_rss) {
                worst_rss = (b - a) / a;
                worst_rss_at = at;
            }
            const double ha = static_cast<double>(first.v.at("heap")), hb = static_cast<double>(end.v.at("heap"));
            if ((hb - ha) / ha > worst_heap) {
                worst_heap = (hb - ha) / ha;
                worst_heap_at = at + ": " + fixed(ha / 1048576, 2) + " to " + fixed(hb / 1048576, 2) + " MB";
            }
            const double own_a = static_cast<double>(first.v.at("heap") - first.v.at("sqlite"));
            const double own_b = static_cast<double>(end.v.at("heap") - end.v.at("sqlite"));
            const double days = static_cast<double>(lines.size() - 1 - warm);
            worst_own_per_day = std::max(worst_own_per_day, (own_b - own_a) / 1024.0 / days);
        }
        std::int64_t lo_f = 1 << 30, hi_f = 0, lo_t = 1 << 30, hi_t = 0;
        for (std::size_t i = 1; i < lines.size(); ++i) {
            lo_f = std::min(lo_f, lines[i]->v.at("fds"));
            hi_f = std::max(hi_f, lines[i]->v.at("fds"));
            lo_t = std::min(lo_t, lines[i]->v.at("threads"));
            hi_t = std::max(hi_t, lines[i]->v.at("threads"));
        }
        if (hi_f >= lo_f) {
            fd_spread = std::max<int>(fd_spread, static_cast<int>(hi_f - lo_f));
            thread_spread = std::max<int>(thread_spread, static_cast<int>(hi_t - lo_t));
            fd_min = std::min(fd_min, lo_f);
            fd_max = std::max(fd_max, hi_f);
            th_min = std::min(th_min, lo_t);
            th_max = std::max(th_max, hi_t);
        }
    }
    if (worst_rss > -1) {
        auto pct = [](double v) { return std::string(v >= 0 ? "+" : "") + fixed(v * 100, 1) + " %"; };
        table.add("RSS in one process life (caches warm to last day)", "worst " + pct(worst_rss) + " (" + worst_rss_at + ")");
        table.add("heap in use in one process life (likewise)", "worst " + pct(worst_heap) + " (" + worst_heap_at + ")",
                  worst_heap <= kRssGrowthLimit);
        table.add("  of it outside SQLite's caches", "worst " + std::string(worst_own_per_day >= 0 ? "+" : "")
                                                      + fixed(worst_own_per_day, 1) + " KB a day");
    }
    if (fd_max > 0) {
        // Counted while no request of the local API is open, sockets left
        // out; SQLite may keep one descriptor of a closed connection for the next.
        table.add("open files / threads (day 2 on, each process)",
                  std::to_string(fd_min) + ".." + std::to_string(fd_max) + " / " + std::to_string(th_min) + ".."
                      + std::to_string(th_max),
                  fd_spread <= 1 && thread_spread == 0);
    }
    for (const DayLine &d : days_seen)
        wal_max = std::max(wal_max, d.v.at("wal"));
    std::string per_session;
    double ps_min = 1e18, ps_max = 0;
    int last_listed = 0;
    for (int want : {10, 30, 60, 90}) {
        for (const DayLine &d : days_seen) {
            if (day_index(d) >= std::min(want, spec.total_days()) && d.v.at("rows") > 0) {
                if (day_index(d) == last_listed)
                    break;
                last_listed = day_index(d);
                const double bytes = static_cast<double>(d.v.at("db")) / static_cast<double>(d.v.at("rows"));
                per_session += (per_session.empty() ? "" : ", ") + std::string("day ") + std::to_string(last_listed)
                               + ": " + fixed(bytes, 0) + " B";
                ps_min = std::min(ps_min, bytes);
                ps_max = std::max(ps_max, bytes);
                break;
            }
        }
    }
    table.add("database file bytes per stored session", per_session, ps_max <= ps_min * 1.3);
    table.add("WAL file, largest seen", fixed(static_cast<double>(wal_max) / 1048576.0, 2) + " MB",
              wal_max <= 16 * 1048576);

    // ------------------------------------------------------------ the local API and the log
    std::int64_t rest_ok = 0, rest_failed = 0, errors = 0, passes = 0;
    std::map<int, const DayLine *> last_of_life;
    for (const DayLine &d : days_seen)
        last_of_life[static_cast<int>(d.v.at("life"))] = &d;
    for (const auto &[life, d] : last_of_life) {
        rest_ok += d->v.at("rest_ok");
        rest_failed += d->v.at("rest_failed");
        errors += d->v.at("errors");
        passes += d->v.at("passes");
    }
    table.add("local API polled (/status, /today, /sessions)",
              thousands(rest_ok) + " answers, " + std::to_string(rest_failed) + " failed, slowest "
                  + std::to_string(final_json.value("rest_max_ms", 0)) + " ms (last life)"
                  + (final_json.value("rest_first_failure", std::string()).empty()
                         ? ""
                         : "  first failure: " + final_json.value("rest_first_failure", std::string())),
              rest_failed == 0);
    table.add("errors logged / failed tracker passes",
              std::to_string(errors) + " (" + std::to_string(full_disk_hits) + " for the full disk) / "
                  + std::to_string(final_json.value("worker_errors", 0)),
              errors == full_disk_hits && final_json.value("worker_errors", 0) == 0);

    table.add("wall time", fixed(figures.wall_seconds, 1) + " s, " + thousands(passes) + " tracker passes");
    table.add("sessions per second", fixed(static_cast<double>(rows.size()) / figures.wall_seconds, 0));
    table.add("verdict", table.ok ? "PASS: every check holds" : "FAIL: see the marked lines", table.ok);
    table.print("soak run, " + figures.label + " database (TZ=" + std::string(std::getenv("TZ") ? std::getenv("TZ") : "") + ")");
    return table.ok;
}

} // namespace soak
