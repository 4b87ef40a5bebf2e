#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

// The stored dependency list of a task, as the `depends_on` column holds it:
// null, the JSON array text of the task ids ("[3, 7]"), or, in rows of older
// versions, one task id as an integer. (The column has integer affinity, so a
// text of digits alone is stored as that integer.)
using TaskDependsOn = std::variant<std::monostate, std::int64_t, QString>;

// One task with the productive time bound to it, as the task listing gives it.
struct TaskRecord
{
    std::int64_t id = 0;
    QString title;
    QString project;
    QString keyword;  // comma-separated, matched case-insensitively in titles
    QString status;   // "todo", "in_progress", "done"
    std::int64_t estimate_sec = 0;
    QString description;
    QString checklist; // JSON array of {"text", "checked"}
    QString tags;      // JSON array of tag keys
    QString created_at; // ISO local time
    std::optional<QString> start_date; // "%Y-%m-%d %H:%M" or "%Y-%m-%d"; null in old rows
    std::optional<QString> end_date;
    TaskDependsOn depends_on;
    QString priority; // "high", "medium", "low"
    std::int64_t spent_sec = 0; // productive seconds of the sessions bound by task_id

    bool operator==(const TaskRecord &) const = default;
};

// What the tracking engine matches new sessions against: the identity and the
// keywords of a task, without its time (a read of the tasks table alone).
struct TaskSummary
{
    std::int64_t id = 0;
    QString title;
    QString project;
    QString keyword;
    QString status;
};

// One productive session of a task, newest first in the task's history.
struct TaskTimeHistoryRow
{
    QString date_str; // day of the session's end
    QString time_str; // time of day of the session's end
    std::int64_t duration = 0;
    QString app_name;
    QString window_title; // masked, as stored
};

// The fields of a task edit. In a full update every field is written, a
// missing one as null; a partial update writes only depends_on, priority and
// end_date, each when it is given.
struct TaskDetails
{
    std::optional<QString> title = std::nullopt;
    std::optional<QString> project = std::nullopt;
    std::optional<QString> keyword = std::nullopt;
    std::optional<std::int64_t> estimate_sec = std::nullopt;
    std::optional<QString> description = std::nullopt;
    std::optional<QString> checklist = std::nullopt;
    std::optional<QString> tags = std::nullopt;
    std::optional<QString> start_date = std::nullopt;
    std::optional<QString> end_date = std::nullopt;
    std::optional<TaskDependsOn> depends_on = std::nullopt; // nullopt: not given; monostate: null
    std::optional<QString> priority = std::nullopt;
};

// Reads a dependency list: null, empty and 0 are no dependency, a text that
// begins with "[" is a JSON array of whole numbers, anything else one whole
// number. nullopt when the value cannot be read that way.
std::optional<std::vector<std::int64_t>> parse_task_dependencies(const TaskDependsOn &value);

// The predecessors a window shows and follows: an integer is one id, a text
// of ASCII digits alone one id, a JSON array its integer elements (other
// elements link nothing); anything else (null, other JSON, text that is no
// JSON, a number too large) gives none. Never fails. Storage keeps its
// strict reader above: a list it cannot read is kept, not rewritten.
std::vector<std::int64_t> task_dependency_ids(const TaskDependsOn &value);

// The stored form of a dependency list: "[7, 9]", "[]" when empty.
QString format_task_dependencies(const std::vector<std::int64_t> &ids);
