#pragma once

#include "core/session_record.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

// A synthetic history of tracked sessions for the benchmarks: working days
// of consecutive sessions (some running past midnight), categories with their
// own applications and productive marks, idle periods, projects on part of the
// sessions, varied titles, save times just after each session's end, and
// tasks worked on over the history (a share of the productive sessions carry
// a task's hint and id; the older tasks are finished, with estimates).
struct SyntheticYear
{
    int sessions = 250'000;
    int days = 365;
    int categories = 40; // the idle category among them
    int projects = 30;
    int tasks = 150;          // one after another over the last days (at most 300)
    int finished_tasks = 100; // the oldest ones, marked done
    QDate last_day;           // the history ends here (today by default)
    std::uint64_t seed = 2024;

    // About 685 sessions a day (as the default year) over `days` days,
    // ending on a fixed day so that cached files stay valid.
    static SyntheticYear of_days(int days);
};

// The history's sessions one by one, in time order.
class SyntheticSessions
{
public:
    explicit SyntheticSessions(const SyntheticYear &year);
    ~SyntheticSessions();
    SyntheticSessions(const SyntheticSessions &) = delete;
    SyntheticSessions &operator=(const SyntheticSessions &) = delete;

    // The next session; false after the last one.
    bool next(SessionRecord &out);

private:
    struct State;
    std::unique_ptr<State> s_;
};

// Appends the history's sessions to the `activities` table, and its tasks to
// `tasks`, of the (plain) database at `db_path`, which DataManager has
// created. Answers the number of sessions written.
std::int64_t write_synthetic_year(const QString &db_path, const SyntheticYear &year);

// A database file of the history (the program's schema, the sessions and the
// tasks), made once and kept in the benchmarks' cache folder under a name made
// of the parameters; encrypted with `password` when one is given.
QString cached_synthetic_database(const SyntheticYear &year, const std::optional<QString> &password = std::nullopt);

// Puts the cached file into `data_dir` under `name` for a benchmark that only
// reads it: a hard link where the file system allows one, else a copy.
void place_cached_database(const QString &cached, const QString &data_dir, const QString &name);
