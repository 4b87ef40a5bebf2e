// ProjectStore: the details of a project and the all-time deep-work total.
#include "core/storage/project_store.h"
#include "core/stored_texts.h"

#include <spdlog/spdlog.h>

ProjectDetails ProjectStore::get_project_details(const QString &project_name, int days)
{
    ProjectDetails details;
    try {
        const QString first = _today().addDays(-days).toString(kDateFormat);
        db::Connection conn = _connect();
        details.total_sec = conn.query_int("SELECT SUM(duration) FROM activities WHERE project = ? AND date_str >= ?",
                                           project_name, first)
                                .value_or(0);
        db::Statement apps = conn.prepare(
            "SELECT app_name, SUM(duration) AS total FROM activities WHERE project = ? AND date_str >= ? "
            "GROUP BY app_name ORDER BY total DESC LIMIT 5");
        apps.bind_all(project_name, first);
        while (apps.step())
            details.top_apps.emplace_back(apps.text(0), apps.int64(1));
    } catch (const std::exception &e) {
        spdlog::info("⚠️ Ошибка get_project_details: {}", e.what());
    }
    return details;
}

std::int64_t ProjectStore::get_all_time_deep_work_sec(const QStringList &deep_cats, const QStringList &deep_projs)
{
    if (deep_cats.isEmpty() && deep_projs.isEmpty())
        return 0;
    std::int64_t total = 0;
    try {
        const std::string condition = _deep_work_condition(deep_cats, deep_projs);
        db::Connection conn = _connect();
        // The all-time totals by category and project hold every session once.
        db::Statement st = conn.prepare("SELECT SUM(total_sec) FROM stats_category_project WHERE " + condition);
        _bind_deep_work(st, 1, deep_cats, deep_projs);
        if (st.step() && !st.is_null(0))
            total = st.int64(0);
        st = db::Statement();
        const std::int64_t archived =
            conn.query_int("SELECT total_deep_work_sec FROM archived_stats WHERE id = 1").value_or(0);
        total += archived;
    } catch (const std::exception &e) {
        spdlog::error("Ошибка get_all_time_deep_work_sec: {}", e.what());
    }
    return total;
}
