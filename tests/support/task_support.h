#pragma once

#include "core/db/connection.h"

#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class DataManager;
class LocalDateTime;

// A stored task row as the database holds it, column name -> value (with its
// storage class: an integer stays an integer, a text a text).
using RawRow = std::map<std::string, db::Value>;

// The row of `tasks` with this id; empty when there is none.
RawRow raw_task(DataManager &dm, std::int64_t id);

// Text form of a value for comparisons: "NULL", "int:7", "text:[1, 2]".
QString describe(const db::Value &value);

// Stores a session bound to `task_id` directly (not through the buffer).
void insert_task_session(DataManager &dm, std::int64_t task_id, std::int64_t duration, const QString &productive,
                         const QString &timestamp, const QString &title = QStringLiteral("work"));

// One task of a board's seed and the productive seconds booked to it.
struct SeedTask
{
    QString title;
    QString project;
    QString keyword;
    QString status;
    QString priority;
    QString tags;      // JSON text
    QString checklist; // JSON text
    std::int64_t estimate_sec = 0;
    std::int64_t spent_sec = 0;
    double age_days = 1; // created this long before `now`
    // The end date, this many days after `now`'s date; none: storage's default.
    std::optional<int> due_in_days = std::nullopt;
    QString due_time = QString(); // "HH:mm", or empty for a date alone
    bool without_dates = false;   // both planned dates null, as in rows of old versions
};

// A board as a user's week leaves it, in the projects "Tempovia" and "Сайт"
// (and one task without a project): three open tasks (one untouched for
// five days), four in progress (over the default limit of 3; one over its
// estimate, one near it), two done; every priority, tag, a few checklists.
// Listed newest first, as storage lists them.
std::vector<SeedTask> board_seed();
// A matrix as a user's week leaves it: open tasks of every priority with
// deadlines from two days overdue to three weeks ahead (some with a time of
// day, some tagged "urgent", one without a deadline), and one done task.
// With the default threshold of one day: two tasks in each of the quadrants
// "do now" and "planned", three in "routine", four in "backlog".
std::vector<SeedTask> matrix_seed();
// Stores the tasks (created at now minus their age) with their time as
// productive sessions; answers their ids in the seed's order.
std::vector<std::int64_t> store_seed(DataManager &dm, const std::vector<SeedTask> &tasks, const LocalDateTime &now);

// Counts, while it lives, the task listings (with each task's time) and the
// reads of one task's history that run against storage.
class TaskReadCounter
{
public:
    TaskReadCounter();
    ~TaskReadCounter();
    TaskReadCounter(const TaskReadCounter &) = delete;
    TaskReadCounter &operator=(const TaskReadCounter &) = delete;

    int listings() const;
    int histories() const;
};
