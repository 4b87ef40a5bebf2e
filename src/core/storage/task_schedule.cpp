// TaskStore: the Gantt chart's narrow writes: planned dates, dependency
// links and the manual order of tasks.
#include "core/storage/task_store.h"

#include "core/db/sqlite_api.h"

#include <spdlog/spdlog.h>

#include <algorithm>

bool TaskStore::update_task_dates(std::int64_t task_id, const std::optional<QString> &start_date,
                                    const std::optional<QString> &end_date)
{
    int changed = 0;
    try {
        db::Connection conn = _connect();
        db::Transaction tx(conn);
        conn.run("UPDATE tasks SET start_date = ?, end_date = ? WHERE id = ?", start_date, end_date, task_id);
        changed = conn.changes();
        tx.commit();
    } catch (const std::exception &e) {
        spdlog::error("Ошибка обновления дат задачи: {}", e.what());
        return false;
    }
    if (changed > 0)
        listeners_.notify(StorageChange::tasks_changed);
    return true;
}

bool TaskStore::update_task_dates_many(const std::vector<TaskDates> &dates)
{
    if (dates.empty())
        return true;
    int changed = 0;
    try {
        db::Connection conn = _connect();
        db::Transaction tx(conn);
        db::Statement st = conn.prepare("UPDATE tasks SET start_date = ?, end_date = ? WHERE id = ?");
        for (const TaskDates &d : dates) {
            st.bind_all(d.start_date, d.end_date, d.task_id);
            st.run();
            changed += conn.changes();
            st.reset();
        }
        st = db::Statement();
        tx.commit();
    } catch (const std::exception &e) {
        spdlog::error("Ошибка обновления дат задачи: {}", e.what());
        return false;
    }
    if (changed > 0)
        listeners_.notify(StorageChange::tasks_changed);
    return true;
}

bool TaskStore::add_task_dependency(std::int64_t target_id, std::int64_t source_id)
{
    try {
        db::Connection conn = _connect();
        db::Transaction tx(conn);
        db::Statement st = conn.prepare("SELECT depends_on FROM tasks WHERE id = ?");
        st.bind(1, target_id);
        if (!st.step())
            return false;
        TaskDependsOn stored;
        QString shown; // the stored value as text, for the log
        switch (st.column_type(0)) {
        case SQLITE_NULL:
            break;
        case SQLITE_INTEGER:
            stored = st.int64(0);
            break;
        default:
            stored = st.text(0);
            shown = st.text(0);
            break;
        }
        st = db::Statement();

        const auto ids = parse_task_dependencies(stored);
        if (!ids) {
            // Someone else's data: never overwrite what we cannot read.
            spdlog::warn("⚠️ Зависимости задачи {} не распознаны и оставлены без изменений: '{}'", target_id,
                         shown.toStdString());
            return false;
        }
        std::vector<std::int64_t> list = *ids;
        if (std::find(list.begin(), list.end(), source_id) != list.end())
            return false;
        list.push_back(source_id);
        conn.run("UPDATE tasks SET depends_on = ? WHERE id = ?", format_task_dependencies(list), target_id);
        tx.commit();
    } catch (const std::exception &e) {
        spdlog::error("Ошибка добавления зависимости: {}", e.what());
        return false;
    }
    listeners_.notify(StorageChange::tasks_changed);
    return true;
}

bool TaskStore::move_task_order(std::int64_t task_id, const QString &direction)
{
    try {
        db::Connection conn = _connect();
        db::Transaction tx(conn);
        db::Statement st = conn.prepare("SELECT sort_order FROM tasks WHERE id = ?");
        st.bind(1, task_id);
        if (!st.step())
            return false;
        const std::int64_t current = st.is_null(0) ? 0 : st.int64(0);
        st = db::Statement();
        const std::int64_t next = direction == QLatin1String("up") ? current + 1 : current - 1;
        conn.run("UPDATE tasks SET sort_order = ? WHERE id = ?", next, task_id);
        tx.commit();
    } catch (const std::exception &e) {
        spdlog::error("Ошибка перемещения задачи: {}", e.what());
        return false;
    }
    listeners_.notify(StorageChange::tasks_changed);
    return true;
}
