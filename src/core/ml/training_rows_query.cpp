#include "core/ml/training_rows_query.h"

#include "core/data_manager.h"

#include <spdlog/spdlog.h>

std::vector<MLTrainingRow> query_training_rows(DataManager &data_manager, int limit)
{
    std::vector<MLTrainingRow> rows;
    try {
        db::Connection conn = data_manager._connect();
        db::Statement st = conn.prepare(
            "SELECT timestamp, app_name, window_title, category FROM activities "
            "WHERE category IS NOT NULL AND category != '' "
            "AND classifier_type IN ('Правила', 'Ручная коррекция') "
            "ORDER BY timestamp DESC LIMIT ?1");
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
