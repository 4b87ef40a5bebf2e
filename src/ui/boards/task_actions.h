#pragma once

#include "core/task_record.h"
#include "utils/local_time.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

class AppContext;
class QWidget;
struct TaskFormData;

// Adding and editing a task, the same from every view that offers it (the
// Kanban board's "+ Новая задача" and ✎, the matrix's ✎, the Gantt chart's
// menu): the form runs through the prompter, an empty title is refused with
// a warning after it closed, and the task store writes the result. Nothing
// here reloads a view: each follows the store's tasksChanged.
//
// Boxes (parent: `parent`): the warning "Ошибка" / "Название задачи не может
// быть пустым", and the critical boxes "Ошибка" / "Не удалось создать задачу
// в базе данных." and "Не удалось обновить задачу в базе данных.".
namespace task_actions {

// What a view may set on the new-task form before it opens; unset fields
// keep the form's own (the current hour for a day, "Новая задача").
struct NewTaskPreset
{
    std::optional<LocalDateTime> start;
    std::optional<LocalDateTime> end;
    std::optional<QString> window_title;
    // The end is set to the start the form then holds (a milestone's form),
    // whatever `end` says.
    bool end_at_start = false;
};

// The warning every task form's empty title gets.
inline const QString EMPTY_TITLE = QStringLiteral("Название задачи не может быть пустым");

// The project names the forms offer: the configured projects, in the order
// the settings hold them.
QStringList project_names(AppContext &context);

// Opens the new-task form (every stored task, done ones too, offered as a
// predecessor) and stores the task. Answers the new id; none when the form
// was cancelled, the title refused or the insert failed (or there is no
// database).
std::optional<std::int64_t> add_task(AppContext &context, QWidget *parent, const NewTaskPreset &preset = {});

// The new-task form alone, preset as asked: its data when it was accepted
// (title not checked), for a view that checks and stores it itself.
std::optional<TaskFormData> ask_new_task(AppContext &context, QWidget *parent, const NewTaskPreset &preset = {});

// Refuses an empty title (the form trims it) with the warning "Ошибка" /
// `text`; answers whether it refused.
bool title_refused(AppContext &context, QWidget *parent, const TaskFormData &data,
                   const QString &text = EMPTY_TITLE);

// Stores the data of a form a view ran itself as a new task: the title is
// checked as add_task checks it. Answers the new id, or none.
std::optional<std::int64_t> store_new_task(AppContext &context, QWidget *parent, const TaskFormData &data);

enum class EditOutcome
{
    cancelled, // the form was closed, or there is no database
    refused,   // an empty title (warned)
    failed,    // storage refused the update (critical box); nothing changed
    saved,
};

// Opens the edit form of `task` with its time history and writes every
// field back. The history, and the tasks the form offers as predecessors,
// are read from storage unless handed over. When
// the task is the one tracked by hand, the engine follows its new keyword,
// title and project; tracking is neither started nor stopped by an edit,
// and no other task becomes the tracked one.
EditOutcome edit_task(AppContext &context, QWidget *parent, const TaskRecord &task,
                      std::optional<std::vector<TaskTimeHistoryRow>> history = std::nullopt,
                      const std::vector<TaskRecord> *all_tasks = nullptr);

// The edit form of `task` alone: its data when it was accepted (title not
// checked). For a view that stores the result in its own way (a duplicate).
std::optional<TaskFormData> ask_edited(AppContext &context, QWidget *parent, const TaskRecord &task,
                                       std::optional<std::vector<TaskTimeHistoryRow>> history = std::nullopt,
                                       const std::vector<TaskRecord> *all_tasks = nullptr);

} // namespace task_actions
