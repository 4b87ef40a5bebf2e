#include "ui/boards/board_actions.h"

#include "core/storage/task_store.h"
#include "core/tracker.h"
#include "ui/app_context.h"
#include "ui/prompter.h"

#include <QMessageBox>

namespace board_actions {

std::optional<PlayChange> delete_task(AppContext &context, QWidget *parent, const QString &question,
                                      std::int64_t task_id, std::optional<std::int64_t> &active,
                                      const std::function<const TaskRecord *(std::int64_t)> &listed)
{
    const auto answer = context.prompter().question(parent, QStringLiteral("Удаление"), question,
                                                    QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return std::nullopt;
    TaskStore *store = context.tasks();
    if (!store || !store->delete_task(task_id))
        return std::nullopt;
    // No session may be booked to a task that is gone: tracking by hand of
    // it stops (tracking itself goes on). The rebuild follows the deletion.
    const bool tracked = (active && *active == task_id)
                         || context.engine().manual_task_id() == std::optional<std::int64_t>(task_id);
    if (!tracked)
        return std::nullopt;
    active.reset();
    const TaskRecord *task = listed(task_id);
    return PlayChange{task_id, task ? task->keyword : QString(), task ? task->title : QString(),
                      task ? task->project : QString(), false};
}

PlayChange toggle_play(AppContext &context, std::optional<std::int64_t> &active, std::int64_t task_id,
                       const QString &keyword, const QString &title, const QString &project)
{
    if (active && *active == task_id) {
        // A stop leaves the status as it is.
        active.reset();
        return PlayChange{task_id, keyword, title, project, false};
    }
    active = task_id;
    if (TaskStore *store = context.tasks())
        store->update_task_status(task_id, QStringLiteral("in_progress"));
    return PlayChange{task_id, keyword, title, project, true};
}

} // namespace board_actions
