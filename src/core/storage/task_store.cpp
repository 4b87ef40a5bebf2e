// TaskStore: the task store (create, edit, move between statuses, delete,
// list with the productive time bound to each task, and a task's history).
#include "core/storage/task_store.h"

#include "utils/local_time.h"
#include "core/stored_texts.h"

#include <spdlog/spdlog.h>

namespace {

const QString &kProductive = stored_text::kYes;

db::Value depends_value(const TaskDependsOn &depends_on)
{
    if (const auto *id = std::get_if<std::int64_t>(&depends_on))
        return *id;
    if (const auto *text = std::get_if<QString>(&depends_on))
        return *text;
    return std::monostate{};
}

TaskDependsOn read_depends_on(const db::Statement &st, int col)
{
    const db::Value v = st.value(col);
    if (const auto *id = std::get_if<std::int64_t>(&v))
        return *id;
    if (const auto *text = std::get_if<QString>(&v))
        return *text;
    if (const auto *real = std::get_if<double>(&v))
        return QString::number(*real, 'g', 17);
    if (const auto *blob = std::get_if<QByteArray>(&v))
        return QString::fromUtf8(*blob);
    return std::monostate{};
}

bool is_date_only(const QString &text)
{
    return text.trimmed().size() == 10;
}

// The end as it is stored: an end before the start would put the deadline
// ahead of the work. A default end then becomes the day after the start, a
// given one the start itself. Dates that do not parse are kept as given.
QString clamp_end_date(const QString &start, const QString &end, bool end_defaulted)
{
    const auto s = LocalDateTime::parse(start.trimmed());
    const auto e = LocalDateTime::parse(end.trimmed());
    if (!s || !e)
        return end;
    // A date-only end means that whole day.
    const bool before = is_date_only(end) ? e->date() < s->date() : *e < *s;
    if (!before)
        return end;
    if (end_defaulted)
        return s->date().addDays(1).toString(kDateFormat);
    return start;
}

constexpr const char *kTaskColumns =
    "t.id, t.title, t.project, t.keyword, t.status, t.estimate_sec, t.description, t.checklist, t.tags, "
    "t.created_at, t.start_date, t.end_date, t.depends_on, t.priority";

} // namespace

std::int64_t TaskStore::add_task(const std::optional<QString> &title, const QString &project,
                                   const QString &keyword, std::int64_t estimate_sec, const QString &description,
                                   const std::optional<QString> &start_date, const std::optional<QString> &end_date,
                                   const TaskDependsOn &depends_on, const QString &priority,
                                   const QString &checklist, const QString &tags)
{
    std::int64_t id = -1;
    try {
        const LocalDateTime now = LocalDateTime::now();
        const QString start = (start_date && !start_date->isEmpty()) ? *start_date : now.date_str();
        const bool end_defaulted = !end_date || end_date->isEmpty();
        QString end = end_defaulted ? now.add_days(1).date_str() : *end_date;
        end = clamp_end_date(start, end, end_defaulted);

        db::Connection conn = _connect();
        db::Transaction tx(conn);
        db::Statement st = conn.prepare(
            "INSERT INTO tasks (title, project, keyword, status, estimate_sec, created_at, description, "
            "checklist, tags, start_date, end_date, depends_on, priority) "
            "VALUES (?, ?, ?, 'todo', ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        st.bind_all(title, project, keyword, estimate_sec, now.to_iso(), description, checklist, tags, start, end,
                    depends_value(depends_on), priority);
        st.run();
        id = conn.last_insert_rowid();
        st = db::Statement();
        tx.commit();
    } catch (const std::exception &e) {
        spdlog::error("Ошибка добавления задачи: {}", e.what());
        return -1;
    }
    listeners_.notify(StorageChange::tasks_changed);
    return id;
}

bool TaskStore::update_task_status(std::int64_t task_id, const QString &new_status)
{
    int changed = 0;
    try {
        const std::optional<QString> completed_at =
            new_status == QLatin1String("done") ? std::optional<QString>(LocalDateTime::now().to_iso()) : std::nullopt;
        db::Connection conn = _connect();
        db::Transaction tx(conn);
        conn.run("UPDATE tasks SET status = ?, completed_at = ? WHERE id = ?", new_status, completed_at, task_id);
        changed = conn.changes();
        tx.commit();
    } catch (const std::exception &e) {
        spdlog::error("Ошибка обновления статуса задачи: {}", e.what());
        return false;
    }
    if (changed > 0)
        listeners_.notify(StorageChange::tasks_changed);
    return true;
}

bool TaskStore::delete_task(std::int64_t task_id)
{
    int changed = 0;
    try {
        db::Connection conn = _connect();
        db::Transaction tx(conn);
        conn.run("DELETE FROM tasks WHERE id = ?", task_id);
        changed = conn.changes();
        tx.commit();
    } catch (const std::exception &e) {
        spdlog::error("Ошибка удаления задачи: {}", e.what());
        return false;
    }
    if (changed > 0)
        listeners_.notify(StorageChange::tasks_changed);
    return true;
}

bool TaskStore::update_task_details(std::int64_t task_id, const TaskDetails &d, bool partial_update)
{
    int changed = 0;
    try {
        db::Connection conn = _connect();
        db::Transaction tx(conn);
        if (partial_update) {
            if (d.depends_on) {
                conn.run("UPDATE tasks SET depends_on = ? WHERE id = ?", depends_value(*d.depends_on), task_id);
                changed += conn.changes();
            }
            if (d.priority) {
                conn.run("UPDATE tasks SET priority = ? WHERE id = ?", d.priority, task_id);
                changed += conn.changes();
            }
            if (d.end_date) {
                conn.run("UPDATE tasks SET end_date = ? WHERE id = ?", d.end_date, task_id);
                changed += conn.changes();
            }
        } else {
            conn.run("UPDATE tasks SET title = ?, project = ?, keyword = ?, estimate_sec = ?, description = ?, "
                     "checklist = ?, tags = ?, start_date = ?, end_date = ?, depends_on = ?, priority = ? "
                     "WHERE id = ?",
                     d.title, d.project, d.keyword, d.estimate_sec, d.description, d.checklist, d.tags, d.start_date,
                     d.end_date, d.depends_on ? depends_value(*d.depends_on) : db::Value{}, d.priority, task_id);
            changed = conn.changes();
        }
        tx.commit();
    } catch (const std::exception &e) {
        spdlog::error("Ошибка обновления задачи: {}", e.what());
        return false;
    }
    if (changed > 0)
        listeners_.notify(StorageChange::tasks_changed);
    return true;
}

std::vector<TaskRecord> TaskStore::get_all_tasks_with_time()
{
    try {
        return _read_all_tasks();
    } catch (const std::exception &e) {
        spdlog::error("Ошибка получения задач: {}", e.what());
        return {};
    }
}

std::vector<TaskRecord> TaskStore::_read_all_tasks()
{
    // Each task's time summed by a subquery over the covering index
    // idx_task_time (task id, mark, duration): the table's rows are never
    // read, and no joined row is carried into a grouping ("+" keeps idx_prod
    // out of the choice, here and below).
    db::Connection conn = _connect();
    db::Statement st = conn.prepare(
        std::string("SELECT ") + kTaskColumns + ", COALESCE((SELECT SUM(a.duration) FROM activities a "
        "WHERE a.task_id = t.id AND +a.productive = ?), 0) AS spent_sec "
        "FROM tasks t ORDER BY COALESCE(t.sort_order, 0) DESC, t.created_at DESC, t.id DESC");
    st.bind(1, kProductive);
    std::vector<TaskRecord> tasks;
    while (st.step()) {
        TaskRecord t;
        t.id = st.int64(0);
        t.title = st.text(1);
        t.project = st.text(2);
        t.keyword = st.text(3);
        t.status = st.text(4);
        t.estimate_sec = st.is_null(5) ? 0 : st.int64(5);
        t.description = st.text(6);
        t.checklist = st.text(7);
        t.tags = st.text(8);
        t.created_at = st.text(9);
        t.start_date = st.opt_text(10);
        t.end_date = st.opt_text(11);
        t.depends_on = read_depends_on(st, 12);
        t.priority = st.text(13);
        t.spent_sec = st.int64(14);
        tasks.push_back(std::move(t));
    }
    return tasks;
}

std::vector<TaskSummary> TaskStore::get_task_summaries()
{
    try {
        db::Connection conn = _connect();
        db::Statement st = conn.prepare("SELECT id, title, project, keyword, status FROM tasks "
                                        "ORDER BY COALESCE(sort_order, 0) DESC, created_at DESC, id DESC");
        std::vector<TaskSummary> tasks;
        while (st.step())
            tasks.push_back({st.int64(0), st.text(1), st.text(2), st.text(3), st.text(4)});
        return tasks;
    } catch (const std::exception &e) {
        spdlog::error("Ошибка получения задач: {}", e.what());
        return {};
    }
}

std::vector<TaskTimeHistoryRow> TaskStore::get_task_time_history(std::int64_t task_id)
{
    try {
        db::Connection conn = _connect();
        db::Statement st = conn.prepare(
            "SELECT date_str, time_str, duration, app_name, window_title FROM activities "
            "WHERE task_id = ? AND +productive = ? ORDER BY timestamp DESC, id DESC");
        st.bind_all(task_id, kProductive);
        std::vector<TaskTimeHistoryRow> rows;
        while (st.step())
            rows.push_back({st.text(0), st.text(1), st.is_null(2) ? 0 : st.int64(2), st.text(3), st.text(4)});
        return rows;
    } catch (const std::exception &e) {
        spdlog::error("Ошибка получения истории задачи: {}", e.what());
        return {};
    }
}
