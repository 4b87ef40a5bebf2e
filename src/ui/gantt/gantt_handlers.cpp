// What the bars report, stored: new dates (with the tasks that depend on the
// moved one shifted along), new links, and the actions of a bar's menu. Each
// handler writes through storage and then asks for a rebuild; none touches
// the scene, since the bar that reported is still inside its own event
// handler.
#include "ui/gantt/gantt_widget.h"

#include "core/storage/task_store.h"
#include "ui/app_context.h"
#include "ui/boards/task_fields.h"
#include "ui/prompter.h"

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include <QCheckBox>
#include <QMessageBox>

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <unordered_map>
#include <unordered_set>

namespace {

constexpr double USECS_PER_DAY = 86400e6;
// Reports and the build's placements are the same divisions of the same
// numbers; the margin only absorbs a last-bit difference.
constexpr double SAME_DAYS = 1e-7;
// Beyond this a day count is no date (and its microseconds no int64).
constexpr double MAX_DAYS = 1e8;

const TaskRecord *find_task(const std::vector<TaskRecord> &tasks, std::int64_t id)
{
    const auto it = std::find_if(tasks.begin(), tasks.end(), [id](const TaskRecord &t) { return t.id == id; });
    return it == tasks.end() ? nullptr : &*it;
}

// Why a stored task date cannot be read, in the form its length asks for.
std::string date_error(const QString &text)
{
    const char *form = text.size() > 10 ? "%Y-%m-%d %H:%M" : "%Y-%m-%d";
    return "time data '" + text.toStdString() + "' does not match format '" + form + "'";
}

// A dependency list that looks like JSON (it begins with "[") but is none:
// the parser's complaint. Nothing for every other value.
std::optional<std::string> dependency_error(const TaskDependsOn &value)
{
    const auto *text = std::get_if<QString>(&value);
    if (!text || !text->startsWith(QLatin1Char('[')))
        return std::nullopt;
    try {
        const nlohmann::json parsed = nlohmann::json::parse(text->toStdString());
    } catch (const nlohmann::json::exception &e) {
        return std::string(e.what());
    }
    return std::nullopt;
}

bool has_dependencies(const TaskDependsOn &value)
{
    if (std::holds_alternative<std::monostate>(value))
        return false;
    if (const auto *id = std::get_if<std::int64_t>(&value))
        return *id != 0;
    return !std::get<QString>(value).isEmpty();
}

} // namespace

// --- Dates -------------------------------------------------------------------------------

void GanttWidget::on_task_date_changed(int task_id, double offset_days, double duration_days)
{
    TaskStore *store = context_.tasks();
    if (!store || !std::isfinite(offset_days) || !std::isfinite(duration_days) || std::fabs(offset_days) > MAX_DAYS
        || std::fabs(duration_days) > MAX_DAYS) {
        reload_data();
        return;
    }
    // Naive wall-clock arithmetic: a day is 24 hours whatever the clocks did.
    const LocalDateTime base(start_date, QTime(0, 0), 0);
    const LocalDateTime new_start = LocalDateTime::from_usecs(base.usecs() + std::llround(offset_days * USECS_PER_DAY));
    const LocalDateTime new_end =
        LocalDateTime::from_usecs(new_start.usecs() + std::llround(duration_days * USECS_PER_DAY));

    // Read before any write: the shift follows the links as they were.
    const std::vector<TaskRecord> all_tasks = store->get_all_tasks_with_time();
    const TaskRecord *task = find_task(all_tasks, task_id);

    // Only what the gesture changed is written, told by the bar's geometry
    // in the build: a right-end drag keeps the stored start, a left-end drag
    // the stored end, and a move keeps the task's own length (a milestone
    // stays one, a half-hour task drawn an hour wide stays half an hour).
    std::optional<QString> start_text = task_fields::write_task_date_time(new_start);
    std::optional<QString> end_text = task_fields::write_task_date_time(new_end);
    bool start_kept = false;
    const auto placed = placements_.find(task_id);
    if (task && placed != placements_.end()) {
        const BarPlacement &p = placed->second;
        const bool same_start = std::fabs(offset_days - p.offset_days) <= SAME_DAYS;
        const bool same_end =
            std::fabs(offset_days + duration_days - (p.offset_days + p.duration_days)) <= SAME_DAYS;
        const bool same_width = std::fabs(duration_days - p.duration_days) <= SAME_DAYS;
        if (same_start) {
            start_text = task->start_date;
            start_kept = true;
        }
        if (same_end)
            end_text = task->end_date;
        else if (!same_start && same_width)
            end_text = task_fields::write_task_date_time(new_start.add_secs(p.stored_span_secs));
    }

    // The dependants move by the calendar days between the old start's day
    // and the new one's: within its day a start moves nobody.
    int delta_days = 0;
    if (task && !start_kept && task->start_date && !task->start_date->isEmpty()) {
        const std::optional<task_fields::TaskDate> old_start = task_fields::read_task_date(*task->start_date);
        if (!old_start) {
            spdlog::error("Ошибка вычисления delta_days: {}", date_error(*task->start_date));
        } else {
            const qint64 days = old_start->value.date().daysTo(new_start.date());
            delta_days = static_cast<int>(std::clamp<qint64>(days, std::numeric_limits<int>::min(),
                                                             std::numeric_limits<int>::max()));
        }
    }

    // The moved task and its dependants in one transaction: all of them or
    // none, and one announcement.
    std::vector<TaskDates> writes;
    if (!task || start_text != task->start_date || end_text != task->end_date)
        writes.push_back({task_id, start_text, end_text});
    if (chk_auto_shift->isChecked() && delta_days != 0)
        _shift_dependent_tasks(task_id, delta_days, all_tasks, writes);
    store->update_task_dates_many(writes);
    reload_data();
}

void GanttWidget::_shift_dependent_tasks(int root_task_id, int delta_days, const std::vector<TaskRecord> &all_tasks,
                                         std::vector<TaskDates> &writes)
{
    // Predecessor -> the tasks that name it, in the list's order.
    std::unordered_map<std::int64_t, std::vector<const TaskRecord *>> children;
    for (const TaskRecord &task : all_tasks)
        for (const std::int64_t id : task_dependency_ids(task.depends_on))
            children[id].push_back(&task);

    // Breadth first from the moved task, each task once (a cycle through
    // the moved task ends at it).
    std::deque<std::int64_t> queue{root_task_id};
    std::unordered_set<std::int64_t> visited{root_task_id};
    while (!queue.empty()) {
        const std::int64_t id = queue.front();
        queue.pop_front();
        const auto found = children.find(id);
        if (found == children.end())
            continue;
        for (const TaskRecord *child : found->second) {
            if (!visited.insert(child->id).second)
                continue;
            // Each date by the whole days, in its own form; a missing one stays missing.
            std::string error;
            const auto shifted = [&](const std::optional<QString> &text, std::optional<QString> &out) {
                if (!text || text->isEmpty())
                    return true;
                std::optional<task_fields::TaskDate> date = task_fields::read_task_date(*text);
                if (!date) {
                    error = date_error(*text);
                    return false;
                }
                date->value = date->value.add_days(delta_days);
                out = task_fields::write_task_date(*date);
                return true;
            };
            std::optional<QString> new_start, new_end;
            if (!shifted(child->start_date, new_start) || !shifted(child->end_date, new_end)) {
                // Not followed: what lies behind it moves only by another path.
                spdlog::error("Ошибка авто-сдвига задачи {}: {}", child->id, error);
                continue;
            }
            if (new_start && new_end)
                writes.push_back({child->id, new_start, new_end});
            // A task without dates still passes the shift on.
            queue.push_back(child->id);
        }
    }
}

// --- Links -------------------------------------------------------------------------------

void GanttWidget::on_dependency_created(int source_id, int target_id)
{
    if (source_id == target_id)
        return;
    TaskStore *store = context_.tasks();
    if (!store)
        return;
    const std::vector<TaskRecord> all_tasks = store->get_all_tasks_with_time();
    // Only the direct reverse is refused; a longer cycle is a chain the
    // shift walks once.
    if (const TaskRecord *source = find_task(all_tasks, source_id); source && has_dependencies(source->depends_on)) {
        if (const std::optional<std::string> error = dependency_error(source->depends_on)) {
            spdlog::warn("Ошибка парсинга зависимостей: {}", *error);
        } else {
            const std::vector<std::int64_t> ids = task_dependency_ids(source->depends_on);
            if (std::find(ids.begin(), ids.end(), std::int64_t(target_id)) != ids.end()) {
                context_.prompter().warning(this, QStringLiteral("Ошибка"),
                                            QStringLiteral("Циклическая зависимость запрещена!"));
                reload_data();
                return;
            }
        }
    }
    // The target comes to depend on the source; an existing link (or a
    // target gone meanwhile) answers false and nothing is redrawn.
    if (store->add_task_dependency(target_id, source_id))
        reload_data();
}

// --- The bar's menu ---------------------------------------------------------------------------
// One write each, then one rebuild; the boards follow the store's own
// announcement. The forms' handlers are in gantt_forms.cpp.

void GanttWidget::on_task_deleted(int task_id)
{
    TaskStore *store = context_.tasks();
    if (!store)
        return;
    // Only Yes deletes; No, or the box closed, leaves the task and the chart.
    const Prompter::Button answer = context_.prompter().question(
        this, QStringLiteral("Удаление"), QStringLiteral("Удалить задачу?"), QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    // Its row alone: other tasks' lists keep naming it, and no bar carries it.
    store->delete_task(task_id);
    reload_data();
}

void GanttWidget::on_status_changed(int task_id, const QString &new_status)
{
    // The status chosen again is written again (a done task's completion
    // time moves to now).
    if (TaskStore *store = context_.tasks())
        store->update_task_status(task_id, new_status);
    reload_data();
}

void GanttWidget::on_tracking_started(int task_id)
{
    TaskStore *store = context_.tasks();
    if (!store)
        return;
    const std::vector<TaskRecord> all_tasks = store->get_all_tasks_with_time();
    const TaskRecord *task = find_task(all_tasks, task_id);
    // Gone meanwhile: nothing at all.
    if (!task)
        return;
    // Stored first: the window's handler marks the task on both boards
    // within the emission, and they read it as in progress.
    store->update_task_status(task_id, QStringLiteral("in_progress"));
    Q_EMIT task_play_requested(static_cast<int>(task->id), task->keyword, task->title, task->project, true);
    reload_data();
}

void GanttWidget::on_links_cleared(int task_id)
{
    // Only this task's own list: the tasks that depend on it keep theirs.
    TaskDetails details;
    details.depends_on = TaskDependsOn(QStringLiteral("[]"));
    if (TaskStore *store = context_.tasks())
        store->update_task_details(task_id, details, true);
    reload_data();
}

void GanttWidget::on_move_requested(int task_id, const QString &direction)
{
    // This task's sort value alone, one step; no neighbour is swapped.
    if (TaskStore *store = context_.tasks())
        store->move_task_order(task_id, direction);
    reload_data();
}
