#include "soak_plan.h"

#include <QDate>

#include <algorithm>
#include <ctime>
#include <sstream>

namespace soak {

namespace {

class Random
{
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next()
    {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // A whole number from lo to hi, both included.
    std::int64_t between(std::int64_t lo, std::int64_t hi)
    {
        return lo + static_cast<std::int64_t>(next() % static_cast<std::uint64_t>(hi - lo + 1));
    }

private:
    std::uint64_t state_;
};

QDate date_of(const RunSpec &spec, int day)
{
    int left = day;
    for (const Stretch &s : spec.stretches) {
        if (left <= s.days)
            return QDate(s.year, s.month, s.day).addDays(left - 1);
        left -= s.days;
    }
    return QDate();
}

std::int64_t midnight_of(const QDate &date)
{
    std::tm tm{};
    tm.tm_year = date.year() - 1900;
    tm.tm_mon = date.month() - 1;
    tm.tm_mday = date.day();
    tm.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&tm));
}

constexpr std::int64_t hm(int h, int m) { return h * 3600 + m * 60; }

// Days on whose evening the screen is left locked: the days of work but
// Wednesday (the user walks away and the machine idles through the night).
bool ends_locked(const QDate &date)
{
    const int dow = date.dayOfWeek(); // 1 = Monday
    if (dow == 7)
        return ends_locked(date.addDays(-1));
    return dow != 3 && dow != 6;
}

struct Planner
{
    const RunSpec &spec;
    int day;
    QDate date;
    std::int64_t m0;
    Random rnd;
    std::vector<Event> ev;
    int prev = -1; // the window last in front

    void push(std::int64_t t, Kind kind, std::int64_t arg = 0) { ev.push_back({t, kind, arg}); }
    // The user walks away, unless already away.
    void walk_away(std::int64_t t)
    {
        if (ev.empty() || ev.back().kind != Kind::pause)
            push(t, Kind::pause);
    }

    int pick(bool allow_same)
    {
        const int n = static_cast<int>(windows().size());
        if (allow_same && prev > 0)
            return prev;
        int w;
        do
            w = static_cast<int>(rnd.between(1, n - 1));
        while (w == prev);
        return w;
    }

    std::int64_t segment_length()
    {
        const std::int64_t r = rnd.between(0, 99);
        if (r < 75)
            return rnd.between(4, 22);
        if (r < 97)
            return rnd.between(23, 100);
        return rnd.between(180, 480);
    }

    // Marks that fall inside a segment of work: each at the first segment
    // that begins after its time.
    struct Mark
    {
        std::int64_t at;
        Kind kind;
        std::int64_t arg;
        bool done = false;
    };
    std::vector<Mark> marks;

    // Window switches from `t` until `end`; with `blocks`, the lunch break and
    // the meeting at their hours. Answers the time after the last segment.
    std::int64_t work(std::int64_t t, std::int64_t end, bool blocks)
    {
        bool lunch = !blocks, meeting = !blocks, same_ok = false;
        while (t < end) {
            if (!lunch && t >= m0 + hm(12, 30)) {
                lunch = true;
                push(t, Kind::lock);
                t += rnd.between(2100, 3000);
                push(t, Kind::unlock);
                same_ok = false;
                prev = -1;
            } else if (!meeting && t >= m0 + hm(15, 0)) {
                meeting = true;
                push(t, Kind::meeting, 0);
                prev = 0;
                t += rnd.between(2700, 3600);
                same_ok = false;
            }
            const int w = pick(same_ok);
            push(t, Kind::front, w);
            prev = w;
            const std::int64_t len = segment_length();
            std::int64_t at = t + 2;
            for (Mark &m : marks) {
                if (!m.done && m.at <= t && len >= 8 && at < t + len - 2) {
                    push(at, m.kind, m.arg);
                    m.done = true;
                    ++at;
                }
            }
            t += len;
            same_ok = false;
            const std::int64_t r = rnd.between(0, 999);
            if (r < 7) { // away for a while: an idle period
                push(t, Kind::pause);
                t += rnd.between(360, 1200);
                same_ok = rnd.between(0, 1) == 0;
            } else if (r < 22) { // a short pause, under the idle threshold
                push(t, Kind::pause);
                t += rnd.between(20, 240);
                same_ok = rnd.between(0, 2) == 0;
            } else if (r < 30) { // the tracker's own window for a moment
                push(t, Kind::own);
                t += rnd.between(10, 60);
                same_ok = rnd.between(0, 1) == 0;
            }
        }
        return t;
    }
};

} // namespace

const std::vector<WindowDef> &windows()
{
    static const std::vector<WindowDef> list = [] {
        std::vector<WindowDef> w;
        w.push_back({"teams.exe", "Совещание: планирование спринта | Microsoft Teams", 4100, "C:\\Program Files\\Teams\\teams.exe"});
        const char *code_files[] = {"tracker_step.cpp", "session_store.cpp", "summary_tables.cpp", "README.md",
                                    "main_window.cpp", "CMakeLists.txt"};
        for (const char *f : code_files)
            w.push_back({"code.exe", std::string(f) + " - tempovia - Visual Studio Code", 4200,
                         "C:\\Users\\anna.petrova\\AppData\\Local\\Programs\\VS Code\\code.exe"});
        const char *tabs[] = {"Inbox (3) - anna.petrova@example.com - Gmail", "Stack Overflow - sqlite wal checkpoint",
                              "YouTube - развлекательное видео - котики", "Jira - TEMPO-412 Отчёт по спринту",
                              "Wikipedia - Daylight saving time", "Netflix - сериал, 2 сезон",
                              "Google Docs - План квартала", "GitHub - pull request #88"};
        for (const char *t : tabs)
            w.push_back({"chrome.exe", std::string(t) + " - Google Chrome", 4300,
                         "C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe"});
        const char *sheets[] = {"Budget - Report.xlsx - Excel", "Отчет за март.xlsx - Excel", "Timesheet.xlsx - Excel"};
        for (const char *t : sheets)
            w.push_back({"excel.exe", t, 4400, "C:\\Program Files\\Microsoft Office\\root\\Office16\\EXCEL.EXE"});
        const char *docs[] = {"Договор.docx - Word", "Спецификация tempovia.docx - Word"};
        for (const char *t : docs)
            w.push_back({"winword.exe", t, 4500, "C:\\Program Files\\Microsoft Office\\root\\Office16\\WINWORD.EXE"});
        const char *chats[] = {"Telegram - Мама", "Telegram - Рабочий чат", "Telegram - +7 912 345-67-89"};
        for (const char *t : chats)
            w.push_back({"telegram.exe", t, 4600, "C:\\Users\\anna.petrova\\AppData\\Roaming\\Telegram Desktop\\Telegram.exe"});
        w.push_back({"slack.exe", "Slack - #backend - Tempovia", 4700, "C:\\Users\\anna.petrova\\AppData\\Local\\slack\\slack.exe"});
        w.push_back({"slack.exe", "Slack - #random", 4700, "C:\\Users\\anna.petrova\\AppData\\Local\\slack\\slack.exe"});
        w.push_back({"explorer.exe", "C:\\Users\\anna.petrova\\Documents\\Проекты", 4800, "C:\\Windows\\explorer.exe"});
        w.push_back({"spotify.exe", "Spotify Premium - плейлист для работы", 4900, "C:\\Users\\anna.petrova\\AppData\\Roaming\\Spotify\\Spotify.exe"});
        w.push_back({"notepad.exe", "заметки.txt - Блокнот", 5000, "C:\\Windows\\notepad.exe"});
        w.push_back({"steam.exe", "Steam - библиотека игр", 5100, "C:\\Program Files (x86)\\Steam\\steam.exe"});
        w.push_back({"cmd.exe", "Командная строка - git status", 5200, "C:\\Windows\\System32\\cmd.exe"});
        w.push_back({"firefox.exe", "Документация Qt 6 — Mozilla Firefox", 5300, "C:\\Program Files\\Mozilla Firefox\\firefox.exe"});
        w.push_back({"acrord32.exe", "Статья о сне.pdf - Adobe Acrobat Reader", 5400, "C:\\Program Files\\Adobe\\Acrobat\\AcroRd32.exe"});
        return w;
    }();
    return list;
}

int RunSpec::total_days() const
{
    int n = 0;
    for (const Stretch &s : stretches)
        n += s.days;
    return n;
}

std::int64_t RunSpec::day_start(int day) const { return midnight_of(date_of(*this, day)); }

std::int64_t RunSpec::day_end(int day) const { return midnight_of(date_of(*this, day).addDays(1)); }

std::string RunSpec::date_text(int day) const
{
    return date_of(*this, day).toString(QStringLiteral("yyyy-MM-dd")).toStdString();
}

int RunSpec::stretch_of(int day) const
{
    int left = day;
    for (std::size_t i = 0; i < stretches.size(); ++i) {
        if (left <= stretches[i].days)
            return static_cast<int>(i);
        left -= stretches[i].days;
    }
    return static_cast<int>(stretches.size()) - 1;
}

bool RunSpec::last_of_stretch(int day) const
{
    return day == total_days() || stretch_of(day + 1) != stretch_of(day);
}

int RunSpec::day_at(std::int64_t t) const
{
    int found = 0;
    for (int d = 1; d <= total_days(); ++d)
        if (day_start(d) <= t)
            found = d;
    return found;
}

std::int64_t RunSpec::offset_at(std::int64_t t) const
{
    std::int64_t offset = 0;
    for (const ClockStep &s : steps)
        if (day_start(s.day) + s.second_of_day < t)
            offset += s.delta;
    return offset;
}

bool RunSpec::parse_option(const std::string &name, const std::string &value, std::string &error)
{
    auto day_time = [&](const std::string &text, int &day, int &second) {
        const auto at = text.find('@');
        const auto colon = text.find(':', at);
        if (at == std::string::npos || colon == std::string::npos)
            return false;
        day = std::stoi(text.substr(0, at));
        second = std::stoi(text.substr(at + 1, colon - at - 1)) * 3600 + std::stoi(text.substr(colon + 1, 2)) * 60;
        return true;
    };
    try {
        if (name == "--stretch") {
            Stretch s;
            if (std::sscanf(value.c_str(), "%d-%d-%d:%d", &s.year, &s.month, &s.day, &s.days) != 4 || s.days < 1)
                throw std::invalid_argument(value);
            stretches.push_back(s);
        } else if (name == "--step") {
            ClockStep s;
            const auto eq = value.find('=');
            if (eq == std::string::npos || !day_time(value.substr(0, eq), s.day, s.second_of_day))
                throw std::invalid_argument(value);
            s.delta = std::stoll(value.substr(eq + 1));
            steps.push_back(s);
        } else if (name == "--disk-full") {
            if (!day_time(value, disk_full_day, disk_full_second))
                throw std::invalid_argument(value);
        } else if (name == "--kills") {
            std::stringstream in(value);
            std::string item;
            while (std::getline(in, item, ','))
                if (!item.empty())
                    kill_days.push_back(std::stoi(item));
        } else if (name == "--seed") {
            seed = std::stoull(value);
        } else {
            error = "unknown option " + name;
            return false;
        }
    } catch (const std::exception &) {
        error = "bad value for " + name + ": " + value;
        return false;
    }
    return true;
}

std::vector<std::string> RunSpec::to_args() const
{
    std::vector<std::string> out;
    for (const Stretch &s : stretches) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d:%d", s.year, s.month, s.day, s.days);
        out.insert(out.end(), {"--stretch", buf});
    }
    auto at = [](int day, int second) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%d@%02d:%02d", day, second / 3600, second / 60 % 60);
        return std::string(buf);
    };
    for (const ClockStep &s : steps)
        out.insert(out.end(), {"--step", at(s.day, s.second_of_day) + "=" + std::to_string(s.delta)});
    if (disk_full_day > 0)
        out.insert(out.end(), {"--disk-full", at(disk_full_day, disk_full_second)});
    if (!kill_days.empty()) {
        std::string list;
        for (int d : kill_days)
            list += (list.empty() ? "" : ",") + std::to_string(d);
        out.insert(out.end(), {"--kills", list});
    }
    out.insert(out.end(), {"--seed", std::to_string(seed)});
    return out;
}

std::vector<Event> day_plan(const RunSpec &spec, int day)
{
    const QDate date = date_of(spec, day);
    Planner p{spec, day, date, midnight_of(date), Random(spec.seed * 1000003ULL + static_cast<std::uint64_t>(date.toJulianDay())), {}, -1, {}};
    const int dow = date.dayOfWeek();
    const std::int64_t m0 = p.m0;

    for (const ClockStep &s : spec.steps)
        if (s.day == day)
            p.marks.push_back({m0 + s.second_of_day, Kind::step, s.delta});
    if (spec.disk_full_day == day)
        p.marks.push_back({m0 + spec.disk_full_second, Kind::disk_full, 0});

    if (dow <= 5) {
        p.marks.push_back({m0 + hm(10, 0), Kind::task_set, 0});
        p.marks.push_back({m0 + hm(11, 30), Kind::task_clear, 0});
        p.marks.push_back({m0 + hm(14, 0), Kind::focus_on, 0});
        p.marks.push_back({m0 + hm(14, 25), Kind::focus_off, 0});
        std::sort(p.marks.begin(), p.marks.end(), [](const auto &a, const auto &b) { return a.at < b.at; });
        std::int64_t t = m0 + hm(8, 15) + p.rnd.between(0, 2400);
        if (ends_locked(date.addDays(-1)))
            p.push(t, Kind::unlock);
        t = p.work(t, m0 + hm(17, 45) + p.rnd.between(0, 4500), true);
        if (dow == 3) {
            p.walk_away(t); // the machine idles through the night
        } else {
            p.push(t, Kind::lock);
        }
        if (dow == 4) {
            // A late session that runs on past midnight.
            t = m0 + hm(23, 20) + p.rnd.between(0, 600);
            p.push(t, Kind::unlock);
            p.prev = -1;
            t = p.work(t, m0 + hm(23, 50), false);
            const int w = p.pick(false);
            p.push(t, Kind::front, w);
            t = m0 + 86400 + p.rnd.between(120, 480);
            p.push(t, Kind::lock);
        }
    } else if (dow == 6) {
        // A late Saturday session into the night of Sunday (past 02:00 and
        // 03:00 in odd weeks), then the machine idles until Monday.
        std::sort(p.marks.begin(), p.marks.end(), [](const auto &a, const auto &b) { return a.at < b.at; });
        std::int64_t t = m0 + hm(22, 40) + p.rnd.between(0, 600);
        p.push(t, Kind::unlock);
        const std::int64_t end = m0 + 86400 + (date.weekNumber() % 2 == 1 ? hm(2, 50) : hm(0, 20));
        t = p.work(t, end, false);
        p.walk_away(t);
    }
    std::stable_sort(p.ev.begin(), p.ev.end(), [](const Event &a, const Event &b) { return a.t < b.t; });
    return p.ev;
}

EventStream::EventStream(const RunSpec &spec, int first_day, int last_day)
    : spec_(spec), next_day_(first_day), last_day_(last_day)
{
}

void EventStream::fill_until(std::int64_t t)
{
    // A day's plan may run past its midnight, never into the next day's.
    while (next_day_ <= last_day_ && (buf_.empty() || buf_.back().t <= t)) {
        const std::vector<Event> day = day_plan(spec_, next_day_++);
        buf_.insert(buf_.end(), day.begin(), day.end());
    }
}

std::int64_t EventStream::next_after(std::int64_t t)
{
    fill_until(t);
    while (!buf_.empty() && buf_.front().t <= t)
        buf_.pop_front();
    return buf_.empty() ? -1 : buf_.front().t;
}

std::vector<Event> EventStream::take_at(std::int64_t t)
{
    fill_until(t);
    std::vector<Event> out;
    while (!buf_.empty() && buf_.front().t < t)
        buf_.pop_front();
    while (!buf_.empty() && buf_.front().t == t) {
        out.push_back(buf_.front());
        buf_.pop_front();
    }
    return out;
}

std::int64_t EventStream::first_of(Kind kind, std::int64_t t)
{
    for (;;) {
        fill_until(t);
        for (const Event &e : buf_)
            if (e.t >= t && e.kind == kind)
                return e.t;
        if (next_day_ > last_day_)
            return -1;
        const std::vector<Event> day = day_plan(spec_, next_day_++);
        buf_.insert(buf_.end(), day.begin(), day.end());
    }
}

std::pair<std::int64_t, std::int64_t> active_span(const RunSpec &spec, int day)
{
    const std::vector<Event> ev = day_plan(spec, day);
    if (ev.empty())
        return {0, 0};
    return {ev.front().t, ev.back().t};
}

} // namespace soak
