#include "core/ml/ml_train_worker.h"

#include "core/ml/training_rows_query.h"

#include <exception>

MLTrainWorker::MLTrainWorker(MLCategoryClassifier *classifier, DataManager *data_manager)
    : QObject(nullptr), classifier_(classifier), data_manager_(data_manager)
{
    if (data_manager)
        source_ = [data_manager] { return query_training_rows(*data_manager); };
}

MLTrainWorker::MLTrainWorker(MLCategoryClassifier *classifier, MLCategoryClassifier::TrainingRowSource source)
    : QObject(nullptr), classifier_(classifier), source_(std::move(source))
{
}

void MLTrainWorker::run()
{
    bool reported = false;
    auto finish = [&](bool ok, const QString &message) {
        reported = true;
        Q_EMIT finished(ok, message);
    };
    try {
        if (!classifier_)
            throw std::invalid_argument("no classifier");
        Q_EMIT progress(10);
        const std::vector<MLTrainingRow> rows = classifier_->collect_training_data(source_);
        if (rows.empty()) {
            finish(false, QStringLiteral("Нет данных для обучения"));
            return;
        }
        Q_EMIT progress(30);
        const auto [ok, message] = classifier_->train_ml_model(rows);
        Q_EMIT progress(100);
        finish(ok, message);
    } catch (const std::exception &e) {
        if (!reported)
            finish(false, QStringLiteral("Ошибка: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        if (!reported)
            finish(false, QStringLiteral("Ошибка: unknown error"));
    }
}
