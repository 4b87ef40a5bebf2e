#pragma once

#include "core/db/connection.h"

#include <QString>

#include <cstdint>
#include <map>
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
};

// A board as a user's week leaves it, in the projects "Tempovia" and "Сайт"
// (and one task without a project): three open tasks (one untouched for
// five days), four in progress (over the default limit of 3; one over its
// estimate, one near it), two done; every priority, tag, a few checklists.
// Listed newest first, as storage lists them.
std::vector<SeedTask> board_seed();
// Stores the tasks (created at now minus their age) with their time as
// productive sessions; answers their ids in the seed's order.
std::vector<std::int64_t> store_seed(DataManager &dm, const std::vector<SeedTask> &tasks, const LocalDateTime &now);
