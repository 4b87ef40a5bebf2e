// The rules classifier's bridge to the learnt classifier: loading the saved
// model at start-up, collecting training rows and training.
#include "core/classifier.h"

#include "core/ml/training_rows_query.h"

#include <spdlog/spdlog.h>

#include <map>

std::pair<bool, QString> MLCategoryClassifier::initialize_ml()
{
    const auto [ok, message] = ml_.load_model();
    set_learnt_model(ml_.model(), ok);
    return {ok, (ok ? QStringLiteral("✅ ") : QStringLiteral("⚠️ ")) + message};
}

std::vector<MLTrainingRow> MLCategoryClassifier::collect_training_data(const TrainingRowSource &source) const
{
    if (!source) {
        spdlog::info("⚠️ DataManager не передан");
        return {};
    }
    try {
        std::vector<MLTrainingRow> rows = source();
        spdlog::info("📊 Собрано {} записей", rows.size());
        if (!rows.empty()) {
            // Categories by their number of rows, largest first; equal counts
            // in the order in which they first appear.
            std::vector<std::pair<QString, std::size_t>> counts;
            std::map<QString, std::size_t> index;
            for (const MLTrainingRow &r : rows) {
                const QString name = r.category.value_or(QString());
                const auto [it, added] = index.emplace(name, counts.size());
                if (added)
                    counts.emplace_back(name, 0);
                ++counts[it->second].second;
            }
            std::stable_sort(counts.begin(), counts.end(),
                             [](const auto &a, const auto &b) { return a.second > b.second; });
            QStringList parts;
            for (const auto &[name, n] : counts)
                parts << QStringLiteral("%1: %2").arg(name).arg(n);
            spdlog::info("📈 Категории: {}", parts.join(QStringLiteral(", ")).toStdString());
        }
        return rows;
    } catch (const std::exception &e) {
        spdlog::info("⚠️ Ошибка сбора данных: {}", e.what());
        return {};
    }
}

std::vector<MLTrainingRow> MLCategoryClassifier::collect_training_data(DataManager *data_manager) const
{
    TrainingRowSource source;
    if (data_manager)
        source = [data_manager] { return query_training_rows(*data_manager); };
    return collect_training_data(source);
}

std::pair<bool, QString> MLCategoryClassifier::train_ml_model(const std::vector<MLTrainingRow> &training_data)
{
    auto result = ml_.train_model(training_data);
    if (result.first)
        set_learnt_model(ml_.model(), true);
    return result;
}
