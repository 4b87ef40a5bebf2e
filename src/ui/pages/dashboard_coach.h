#pragma once

#include "core/task_record.h"

#include <QString>

#include <map>
#include <optional>
#include <vector>

// The task suggestion of the dashboard's insights card ("AI Coach"): a fixed
// local rule over the engine's hour habit and the task list, no model and no
// outside service.
namespace coach {

struct TaskSuggestion
{
    int hour = 0;              // the hour of the day it was made for
    QString typical_category;  // the habit of that hour; empty without one
    TaskRecord task;           // the "todo" task offered
};

// The "todo" task for `hour`: the first of `tasks` (storage's order) whose
// project, in lower case, occurs in the lower-cased category the user usually
// works in at this hour; else the oldest by `created_at` (a task without one
// comes last; among equals the one listed first). None without a "todo" task.
std::optional<TaskSuggestion> suggest_task(const std::map<int, QString> &habit, int hour,
                                           const std::vector<TaskRecord> &tasks);

// The question's rich text; the habit, the title and the project, typed by
// the user, are escaped.
QString suggestion_message(const TaskSuggestion &suggestion);

} // namespace coach
