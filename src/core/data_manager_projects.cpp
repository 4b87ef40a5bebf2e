// DataManager: the details of a project, the all-time deep-work total and the
// training data of the learnt classifier.
#include "core/data_manager.h"
#include "core/stored_texts.h"

#include <spdlog/spdlog.h>

ProjectDetails DataManager::get_project_details(const QString &project_name, int days)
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

std::int64_t DataManager::get_all_time_deep_work_sec(const QStringList &deep_cats, const QStringList &deep_projs)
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

std::vector<MLTrainingRow> DataManager::get_all_data_for_ml(std::int64_t limit)
{
    std::vector<MLTrainingRow> rows;
    try {
        db::Connection conn = _connect();
        // Most sessions qualify: one pass over the table, not a lookup per
        // row through the classifier index ("+classifier_type").
        db::Statement st = conn.prepare(
            "SELECT timestamp, app_name, window_title, category FROM activities "
            "WHERE category IS NOT NULL AND category != '' AND +classifier_type IN ('" TEMPOVIA_TEXT_BY_RULES "', '" TEMPOVIA_TEXT_MANUAL_CORRECTION "') "
            "ORDER BY timestamp DESC LIMIT ?");
        st.bind(1, limit);
        while (st.step()) {
            MLTrainingRow r;
            r.timestamp = st.opt_text(0);
            r.app_name = st.opt_text(1);
            r.window_title = st.opt_text(2);
            r.category = st.opt_text(3);
            rows.push_back(std::move(r));
        }
    } catch (const std::exception &e) {
        spdlog::error("Ошибка выгрузки данных для ML: {}", e.what());
    }
    return rows;
}

std::int64_t DataManager::get_new_corrections_count(const QString &since_timestamp)
{
    try {
        db::Connection conn = _connect();
        if (since_timestamp.isEmpty())
            return conn.query_int("SELECT COUNT(*) FROM activities WHERE classifier_type = ?",
                                  stored_text::kManualCorrection)
                .value_or(0);
        // A session corrected by hand counts once: when it was saved after the
        // training, or else when it was corrected after it (a correction keeps
        // the session's save time). Both parts read their index alone.
        return conn.query_int(
                       "SELECT (SELECT COUNT(*) FROM activities WHERE classifier_type = ?1 AND timestamp > ?2) + "
                       "(SELECT COUNT(*) FROM activities WHERE classifier_type = ?1 AND corrected_at > ?2 "
                       "AND corrected_at IS NOT NULL AND (timestamp IS NULL OR timestamp <= ?2))",
                       stored_text::kManualCorrection, since_timestamp)
            .value_or(0);
    } catch (const std::exception &e) {
        spdlog::error("Ошибка подсчета новых правок: {}", e.what());
        return 0;
    }
}
