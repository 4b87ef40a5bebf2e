// The chart's task forms: a task or a milestone created (from a bar's menu,
// or on the day of a right click on the empty chart), a task duplicated and
// its copy opened at once, a task edited. The forms and their checks are the
// boards' own (task_actions); here are only what the chart adds: the
// clicked day, the milestone's single date, the copy, and one rebuild once
// something was stored.
#include "ui/gantt/gantt_widget.h"

#include "core/storage/task_store.h"
#include "ui/app_context.h"
#include "ui/boards/task_actions.h"
#include "ui/dialogs/task_dialog.h"

#include <algorithm>
#include <cmath>

namespace {

// Beyond this many days from the chart's first day a click is no date.
constexpr double MAX_CLICK_DAYS = 1e6;

const TaskRecord *find_task(const std::vector<TaskRecord> &tasks, std::int64_t id)
{
    const auto it = std::find_if(tasks.begin(), tasks.end(), [id](const TaskRecord &t) { return t.id == id; });
    return it == tasks.end() ? nullptr : &*it;
}

// The form's preset for a click at scene x `click_x`: 09:00 of the day under
// it (whatever the zoom, the hour under the mouse is dropped); a point left
// of the first day's midnight lies on the day before.
task_actions::NewTaskPreset click_preset(const QDate &first_day, int day_width, std::optional<double> click_x,
                                         bool milestone)
{
    task_actions::NewTaskPreset preset;
    if (milestone) {
        preset.window_title = QStringLiteral("Новая веха");
        preset.end_at_start = true;
    }
    if (!click_x || !std::isfinite(*click_x) || day_width <= 0)
        return preset;
    const double days = std::clamp(std::floor(*click_x / day_width), -MAX_CLICK_DAYS, MAX_CLICK_DAYS);
    const LocalDateTime start(first_day.addDays(static_cast<qint64>(days)), QTime(9, 0), 0);
    preset.start = start;
    preset.end = start.add_days(1);
    return preset;
}

} // namespace

void GanttWidget::on_create_requested(std::optional<double> click_x)
{
    const std::optional<TaskFormData> data =
        task_actions::ask_new_task(context_, this, click_preset(start_date, day_width, click_x, false));
    if (!data || task_actions::title_refused(context_, this, *data))
        return;
    // A failed insert is told by the store's critical box; the chart then
    // shows what is stored, as after every attempt.
    task_actions::store_new_task(context_, this, *data);
    reload_data();
}

void GanttWidget::on_create_milestone_requested(std::optional<double> click_x)
{
    std::optional<TaskFormData> data =
        task_actions::ask_new_task(context_, this, click_preset(start_date, day_width, click_x, true));
    if (!data || task_actions::title_refused(context_, this, *data, QStringLiteral("Название не может быть пустым")))
        return;
    // One date, whatever the form's end was moved to: drawn as a milestone.
    data->end_date = data->start_date;
    task_actions::store_new_task(context_, this, *data);
    reload_data();
}

void GanttWidget::on_duplicate_requested(int task_id)
{
    TaskStore *store = context_.tasks();
    if (!store)
        return;
    const std::vector<TaskRecord> all_tasks = store->get_all_tasks_with_time();
    const TaskRecord *source = find_task(all_tasks, task_id);
    if (!source)
        return;
    // The copy: no keyword (it would share the source's sessions), no
    // checklist, no tags; dates, links and the rest as stored.
    const std::int64_t copy_id =
        store->add_task(source->title + QStringLiteral(" (Копия)"), source->project, QString(), source->estimate_sec,
                        source->description, source->start_date, source->end_date, source->depends_on,
                        source->priority);
    if (copy_id < 0)
        return;
    // From here on the copy is stored, whatever the form then answers: the
    // chart shows it in every case.
    const std::vector<TaskRecord> with_copy = store->get_all_tasks_with_time();
    if (const TaskRecord *copy = find_task(with_copy, copy_id))
        task_actions::edit_task(context_, this, *copy, std::nullopt, &with_copy);
    reload_data();
}

void GanttWidget::on_edit_requested(int task_id)
{
    TaskStore *store = context_.tasks();
    if (!store)
        return;
    const std::vector<TaskRecord> all_tasks = store->get_all_tasks_with_time();
    const TaskRecord *task = find_task(all_tasks, task_id);
    if (!task)
        return;
    // Cancelled, refused or failed (its critical box shown): nothing changed.
    if (task_actions::edit_task(context_, this, *task, std::nullopt, &all_tasks) == task_actions::EditOutcome::saved)
        reload_data();
}
