// StatsStore: the training data of the learnt classifier and the count of
// corrections since the last training.
#include "core/storage/stats_store.h"
#include "core/stored_texts.h"

#include <spdlog/spdlog.h>

std::vector<MLTrainingRow> StatsStore::get_all_data_for_ml(std::int64_t limit)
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

std::int64_t StatsStore::get_new_corrections_count(const QString &since_timestamp)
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
