// An endurance run of the tracker: weeks of simulated use in minutes.
//
//   tempovia_soak run --work DIR [--encrypted] [--label NAME] RUN OPTIONS
//     runs the engine process again and again on DIR's data folder, killing it
//     with SIGKILL on the days asked for, then checks and prints the table;
//     exit code 0 when every check holds.
//   tempovia_soak check --work DIR RUN OPTIONS   the checks again, on an earlier run's folder.
//   tempovia_soak engine ...   the engine process itself (started by "run").
//
// RUN OPTIONS: --stretch FIRST:DAYS (repeated: the machine is off between
// stretches), --step DAY@HH:MM=SECONDS (the clock set by hand),
// --disk-full DAY@HH:MM, --kills DAY,DAY,..., --seed N.
// SOAK_VERBOSE=1 lets the engine processes log at INFO (to standard output).
#include "sim_clock.h"
#include "soak_check.h"
#include "soak_child.h"
#include "soak_files.h"
#include "soak_plan.h"

#include <QCoreApplication>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace soak;

struct Args
{
    std::string mode;
    RunSpec spec;
    ChildOptions child;
    std::string label = "plain";
    std::string error;
};

bool parse(int argc, char **argv, Args &a)
{
    if (argc < 2)
        return false;
    a.mode = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string name = argv[i];
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (name == "--work")
            a.child.work = value();
        else if (name == "--encrypted")
            a.child.encrypted = true;
        else if (name == "--label")
            a.label = value();
        else if (name == "--life")
            a.child.life = std::stoi(value());
        else if (name == "--from")
            a.child.from = std::stoll(value());
        else if (name == "--until")
            a.child.until = std::stoll(value());
        else if (!a.spec.parse_option(name, value(), a.error))
            return false;
    }
    if (a.spec.stretches.empty()) {
        a.error = "no --stretch given";
        return false;
    }
    return !a.child.work.empty();
}

void write_settings(const std::string &data_dir)
{
    std::filesystem::create_directories(data_dir);
    std::ofstream(data_dir + "/config.json") << R"({
  "idle_threshold_min": 5,
  "daily_goals": [4, 4, 4, 4, 4, 0, 0],
  "deep_work_categories": ["разработка", "работа_офис"],
  "projects": {
    "Tempovia": {"keywords": ["tempovia"], "budget": 120},
    "Финансы": {"keywords": ["budget", "отчет"], "budget": 0}
  },
  "ai_coach_enabled": true,
  "local_api_enabled": true,
  "api_token": "soak-token-0123456789abcdef"
}
)";
}

// A kill time in the active hours of `day` (or of the next day with any).
std::int64_t kill_time(const RunSpec &spec, int day)
{
    for (int d = day; d <= spec.total_days(); ++d) {
        const auto [first, last] = active_span(spec, d);
        if (first == 0)
            continue;
        // Somewhere in the middle fifth to four fifths, by the day.
        const std::uint64_t h = (spec.seed + static_cast<std::uint64_t>(d)) * 0x9e3779b97f4a7c15ULL;
        const double frac = 0.2 + 0.6 * static_cast<double>(h >> 11) / static_cast<double>(1ULL << 53);
        return first + static_cast<std::int64_t>(static_cast<double>(last - first) * frac);
    }
    return -1;
}

int run(const Args &a, const char *self)
{
    const RunSpec &spec = a.spec;
    const std::string work = std::filesystem::absolute(a.child.work).string();
    std::filesystem::remove_all(work);
    std::filesystem::create_directories(work);
    const std::string appdata = work + "/appdata";
    write_settings(appdata + "/Tempovia/data");
    ::setenv("APPDATA", appdata.c_str(), 1);
    SharedStatus *shared = map_shared(work);
    if (!shared) {
        std::cerr << "soak: cannot map the shared status page\n";
        return 2;
    }

    const std::int64_t run_end = spec.day_end(spec.total_days()) - 1;
    std::int64_t from = spec.day_start(1);
    int life = 1, kills = 0;
    const auto started = std::chrono::steady_clock::now();
    for (;;) {
        // Where this life ends: at the next kill day, or at the end of its
        // stretch (the machine goes off), or with the run.
        const int day = std::max(1, spec.day_at(from));
        std::int64_t kill_at = -1;
        bool stretch_end = false;
        for (int d : spec.kill_days) {
            if (d < day)
                continue;
            const std::int64_t k = kill_time(spec, d);
            if (k > from) {
                kill_at = k;
                break;
            }
        }
        int last_of_stretch = day;
        while (!spec.last_of_stretch(last_of_stretch))
            ++last_of_stretch;
        if (last_of_stretch < spec.total_days()) {
            const std::int64_t off = spec.day_end(last_of_stretch) + 3 * 3600;
            if (kill_at < 0 || off < kill_at) {
                kill_at = off;
                stretch_end = true;
            }
        }
        shared->true_time.store(0);
        shared->started.store(0);
        std::vector<std::string> args = {self, "engine", "--work", work, "--life", std::to_string(life), "--from",
                                         std::to_string(from), "--until", std::to_string(run_end)};
        if (a.child.encrypted)
            args.push_back("--encrypted");
        for (const std::string &s : spec.to_args())
            args.push_back(s);
        const pid_t pid = ::fork();
        if (pid == 0) {
            std::vector<char *> argv;
            for (std::string &s : args)
                argv.push_back(s.data());
            argv.push_back(nullptr);
            ::execv(self, argv.data());
            std::_Exit(127);
        }
        // Follow the process; a kill when its clock reached the kill time,
        // or when it stopped moving for a minute.
        std::int64_t seen = -1;
        auto moved = std::chrono::steady_clock::now();
        int status = 0;
        bool exited = false, killed = false;
        while (!exited) {
            const pid_t r = ::waitpid(pid, &status, WNOHANG);
            if (r == pid) {
                exited = true;
                break;
            }
            const std::int64_t t = shared->true_time.load();
            if (t != seen) {
                seen = t;
                moved = std::chrono::steady_clock::now();
            }
            if (kill_at > 0 && t >= kill_at && shared->started.load()) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                killed = true;
                break;
            }
            if (std::chrono::steady_clock::now() - moved > std::chrono::seconds(120)) {
                std::cerr << "soak: the engine process made no progress for two minutes; killed\n";
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                return 1;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        if (killed) {
            const std::int64_t k = shared->true_time.load();
            append_line(work + "/" + kEventLog, std::to_string(k) + " K 0 -");
            ++kills;
            ++life;
            from = stretch_end ? spec.day_start(last_of_stretch + 1) : k + 60;
            continue;
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::cerr << "soak: the engine process ended with status " << status << "\n";
            return 1;
        }
        break;
    }
    RunFigures figures;
    figures.label = a.label;
    figures.wall_seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    figures.kills = kills;
    return check_run(work, spec, figures) ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    // The run lives in Berlin's time, daylight saving and all, unless told otherwise.
    ::setenv("TZ", std::getenv("TZ") && *std::getenv("TZ") ? std::getenv("TZ") : "Europe/Berlin", 1);
    ::tzset();
    Args a;
    if (!parse(argc, argv, a)) {
        std::cerr << (a.error.empty() ? "usage: tempovia_soak run|engine --work DIR --stretch FIRST:DAYS ..." : a.error)
                  << "\n";
        return 2;
    }
    if (a.mode == "engine") {
        int qt_argc = 1;
        QCoreApplication app(qt_argc, argv);
        return run_engine_process(a.child, a.spec);
    }
    if (a.mode == "run")
        return run(a, argv[0]);
    if (a.mode == "check") {
        // The checks again, on the folder of an earlier run.
        RunFigures figures;
        figures.label = a.label;
        std::ifstream in(a.child.work + "/" + kEventLog);
        std::string line;
        while (std::getline(in, line))
            figures.kills += line.find(" K ") != std::string::npos;
        figures.wall_seconds = 1;
        return check_run(a.child.work, a.spec, figures) ? 0 : 1;
    }
    std::cerr << "unknown mode " << a.mode << "\n";
    return 2;
}
