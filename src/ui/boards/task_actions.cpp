#include "ui/boards/task_actions.h"

#include "core/storage/task_store.h"
#include "core/tracker.h"
#include "ui/app_context.h"
#include "ui/dialogs/task_dialog.h"
#include "ui/dialogs/task_edit_dialog.h"
#include "ui/prompter.h"
#include "ui/shell_actions.h"
#include "utils/config_manager.h"
#include "utils/config_values.h"

namespace task_actions {

namespace {

const QString kError = QStringLiteral("Ошибка");

} // namespace

bool title_refused(AppContext &context, QWidget *parent, const TaskFormData &data, const QString &text)
{
    if (!data.title.isEmpty())
        return false;
    context.prompter().warning(parent, kError, text);
    return true;
}

QStringList project_names(AppContext &context)
{
    QStringList names;
    for (const config_values::ProjectEntry &project : config_values::project_entries(context.config().projects()))
        names << QString::fromStdString(project.name);
    return names;
}

std::optional<std::int64_t> add_task(AppContext &context, QWidget *parent, const NewTaskPreset &preset)
{
    const std::optional<TaskFormData> data = ask_new_task(context, parent, preset);
    if (!data)
        return std::nullopt;
    return store_new_task(context, parent, *data);
}

std::optional<TaskFormData> ask_new_task(AppContext &context, QWidget *parent, const NewTaskPreset &preset)
{
    TaskStore *store = context.tasks();
    if (!store)
        return std::nullopt;
    TaskDialog dialog(project_names(context), store->get_all_tasks_with_time(), context.clock().now(), parent);
    if (preset.window_title)
        dialog.setWindowTitle(*preset.window_title);
    if (preset.start || preset.end || preset.end_at_start) {
        const LocalDateTime start = preset.start.value_or(dialog.start());
        dialog.set_period(start, preset.end_at_start ? start : preset.end.value_or(dialog.end()));
    }
    if (context.prompter().run_dialog(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.get_data();
}

std::optional<std::int64_t> store_new_task(AppContext &context, QWidget *parent, const TaskFormData &data)
{
    TaskStore *store = context.tasks();
    if (!store || title_refused(context, parent, data))
        return std::nullopt;
    const std::int64_t id = store->add_task(data.title, data.project, data.keyword, data.estimate_sec,
                                            data.description, data.start_date, data.end_date,
                                            TaskDependsOn(data.depends_on), data.priority, data.checklist, data.tags);
    if (id < 0) {
        context.prompter().critical(parent, kError, QStringLiteral("Не удалось создать задачу в базе данных."));
        return std::nullopt;
    }
    return id;
}

std::optional<TaskFormData> ask_edited(AppContext &context, QWidget *parent, const TaskRecord &task,
                                       std::optional<std::vector<TaskTimeHistoryRow>> history,
                                       const std::vector<TaskRecord> *all_tasks)
{
    TaskStore *store = context.tasks();
    if (!store)
        return std::nullopt;
    if (!history)
        history = store->get_task_time_history(task.id);
    TaskEditDialog dialog(task, project_names(context), all_tasks ? *all_tasks : store->get_all_tasks_with_time(),
                          std::move(*history), context.clock().now(), parent);
    if (context.prompter().run_dialog(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.get_data();
}

EditOutcome edit_task(AppContext &context, QWidget *parent, const TaskRecord &task,
                      std::optional<std::vector<TaskTimeHistoryRow>> history, const std::vector<TaskRecord> *all_tasks)
{
    const std::optional<TaskFormData> data = ask_edited(context, parent, task, std::move(history), all_tasks);
    if (!data)
        return EditOutcome::cancelled;
    if (title_refused(context, parent, *data))
        return EditOutcome::refused;

    TaskDetails details;
    details.title = data->title;
    details.project = data->project;
    details.keyword = data->keyword;
    details.estimate_sec = data->estimate_sec;
    details.description = data->description;
    details.checklist = data->checklist;
    details.tags = data->tags;
    details.start_date = data->start_date;
    details.end_date = data->end_date;
    details.depends_on = TaskDependsOn(data->depends_on);
    details.priority = data->priority;
    TaskStore *store = context.tasks();
    if (!store || !store->update_task_details(task.id, details)) {
        context.prompter().critical(parent, kError, QStringLiteral("Не удалось обновить задачу в базе данных."));
        return EditOutcome::failed;
    }

    // Tracking by hand of this task follows what it is now called and
    // matched by; whether tracking runs, and which task is tracked, stays.
    Tempovia &engine = context.engine();
    if (engine.manual_task_id() == std::optional<std::int64_t>(task.id)) {
        engine.set_manual_task(task.id, data->keyword, data->title, data->project);
        context.shell().log_msg(QStringLiteral("▶ Ручной трекинг задачи: ") + data->title);
    }
    return EditOutcome::saved;
}

} // namespace task_actions
