#pragma once

#include "core/storage/store_base.h"
#include "core/task_record.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// Tasks: create, edit, move between statuses, delete, list with the
// productive time bound to each (task_store.cpp), and the Gantt chart's
// narrow writes: planned dates, dependency links, the manual order
// (task_schedule.cpp). Failures are logged at ERROR and answered neutrally
// (-1, false, empty). An id that names no task is no failure: updates and
// deletes then change nothing and answer true.

// One task's planned dates, as update_task_dates writes them.
struct TaskDates
{
    std::int64_t task_id = 0;
    std::optional<QString> start_date;
    std::optional<QString> end_date;
};

class TaskStore : public StoreBase
{
public:
    explicit TaskStore(Database &db) : StoreBase(db) {}

    // Inserts a "todo" task and answers its id (-1 on failure). An empty start
    // is today, an empty end tomorrow ("%Y-%m-%d"); an end that would come
    // before the start is moved: a default one to the day after the start, a
    // given one to the start itself.
    std::int64_t add_task(const std::optional<QString> &title, const QString &project, const QString &keyword,
                          std::int64_t estimate_sec, const QString &description = QString(),
                          const std::optional<QString> &start_date = std::nullopt,
                          const std::optional<QString> &end_date = std::nullopt,
                          const TaskDependsOn &depends_on = {}, const QString &priority = QStringLiteral("medium"),
                          const QString &checklist = QStringLiteral("[]"), const QString &tags = QStringLiteral("[]"));
    // Sets the status; "done" stamps completed_at with the current time, any
    // other status clears it.
    bool update_task_status(std::int64_t task_id, const QString &new_status);
    // Removes the task's row only; its sessions keep the (never reused) id.
    bool delete_task(std::int64_t task_id);
    // A full update writes all eleven fields of `details` (missing ones as
    // null); a partial one only depends_on, priority and end_date, each when
    // given. Status, creation, completion and order are never touched.
    bool update_task_details(std::int64_t task_id, const TaskDetails &details, bool partial_update = false);
    // Every task with its productive seconds, by sort order (descending), then
    // newest first. Buffered sessions are not counted.
    std::vector<TaskRecord> get_all_tasks_with_time();
    // Every task's id, title, project, keywords and status in the listing's
    // order, read from the tasks table alone (the engine's matching cache).
    std::vector<TaskSummary> get_task_summaries();
    // The task's productive sessions, most recently saved first.
    std::vector<TaskTimeHistoryRow> get_task_time_history(std::int64_t task_id);

    // ------------------------------------ Schedule, dependencies and order

    // Writes both planned dates as given (nullopt writes null).
    bool update_task_dates(std::int64_t task_id, const std::optional<QString> &start_date,
                           const std::optional<QString> &end_date);
    // Writes the dates of several tasks, in order, in one transaction: all
    // of them or, on a failure, none (false). One announcement for them all.
    bool update_task_dates_many(const std::vector<TaskDates> &dates);
    // Appends source_id to target_id's dependency list. False when the target
    // does not exist, already lists the source, or its stored list cannot be
    // read (that list is then kept as it is, and a warning logged).
    bool add_task_dependency(std::int64_t target_id, std::int64_t source_id);
    // Raises the task's sort order by one for "up", lowers it for any other
    // direction. False when the task does not exist.
    bool move_task_order(std::int64_t task_id, const QString &direction);

private:
    std::vector<TaskRecord> _read_all_tasks();
};
