#include "core/ml/enhanced_ml_classifier.h"

#include "core/ml/model_file.h"
#include "core/ml/stratified_split.h"
#include "utils/atomic_file.h"
#include "utils/local_time.h"
#include "utils/paths.h"
#include "utils/pymath.h"

#include <QFile>
#include <QFileInfo>

#include <spdlog/spdlog.h>

#include <algorithm>
#include <map>
#include <stdexcept>

namespace {

std::string utf8(const QString &s)
{
    return s.toStdString();
}

} // namespace

QString format_accuracy(double share)
{
    return QString::number(pymath::round(share * 100.0, 1), 'f', 1) + QLatin1Char('%');
}

QString EnhancedMLClassifier::model_path()
{
    return get_config_path(QStringLiteral("ml_model.pkl"));
}

std::vector<MLFeatureRecord> EnhancedMLClassifier::prepare_features(const std::vector<MLTrainingRow> &data) const
{
    std::vector<MLFeatureRecord> out;
    out.reserve(data.size());
    for (const MLTrainingRow &row : data) {
        if (!row.app_name)
            throw std::invalid_argument("a record has no 'app_name'");
        if (!row.window_title)
            throw std::invalid_argument("a record has no 'window_title'");
        out.push_back(make_feature_record(*row.app_name, *row.window_title, row.timestamp));
    }
    return out;
}

std::pair<bool, QString> EnhancedMLClassifier::train_model(const std::vector<MLTrainingRow> &training_data)
{
    if (training_data.size() < kMinRows) {
        return {false, QStringLiteral("Недостаточно данных для ИИ. Собрано %1 из %2 необходимых.")
                           .arg(training_data.size())
                           .arg(kMinRows)};
    }
    try {
        const std::vector<MLFeatureRecord> features = prepare_features(training_data);
        if (features.empty())
            return {false, QStringLiteral("Не удалось подготовить признаки")};

        // Categories with at least three rows take part; the others' rows are dropped.
        std::vector<QString> category(training_data.size());
        std::map<QString, std::size_t> per_category;
        for (std::size_t i = 0; i < training_data.size(); ++i) {
            category[i] = training_data[i].category.value_or(QStringLiteral("unknown"));
            ++per_category[category[i]];
        }
        std::vector<QString> classes;
        for (const auto &[name, count] : per_category) {
            if (count >= kMinRowsPerCategory)
                classes.push_back(name);
        }
        if (classes.size() < kMinCategories) {
            return {false,
                    QStringLiteral("ИИ нужно минимум 2 разные категории (по 3+ записи в каждой) для сравнения.")};
        }
        std::sort(classes.begin(), classes.end(), code_point_less);
        std::map<QString, std::uint32_t> class_index;
        for (std::size_t c = 0; c < classes.size(); ++c)
            class_index.emplace(classes[c], static_cast<std::uint32_t>(c));

        std::vector<std::size_t> kept;
        for (std::size_t i = 0; i < training_data.size(); ++i) {
            if (class_index.count(category[i]))
                kept.push_back(i);
        }

        auto model = std::make_shared<ForestModel>();
        std::vector<QString> texts;
        texts.reserve(kept.size());
        for (std::size_t i : kept)
            texts.push_back(features[i].text);
        model->vectorizer.fit(texts);
        const std::vector<SparseRow> term_rows = model->vectorizer.transform(texts);
        const std::size_t n_terms = model->vectorizer.terms().size();
        for (const QString &t : model->vectorizer.terms())
            model->feature_names.push_back(t);
        model->feature_names += numeric_feature_names();

        std::vector<std::uint32_t> labels(kept.size());
        for (std::size_t k = 0; k < kept.size(); ++k)
            labels[k] = class_index.at(category[kept[k]]);

        const auto split = stratified_train_test_split(labels, classes.size(), kTestShare, kSeed);
        if (!split) {
            return {false,
                    QStringLiteral("База данных слишком однообразна. Разметьте больше разных программ в Журнале.")};
        }

        const std::size_t n_features = n_terms + numeric_feature_names().size();
        FeatureMatrix x(split->train.size(), n_features);
        std::vector<std::uint32_t> y(split->train.size());
        std::vector<float> row(n_features);
        for (std::size_t r = 0; r < split->train.size(); ++r) {
            const std::size_t k = split->train[r];
            std::fill(row.begin(), row.end(), 0.0f);
            fill_feature_row(term_rows[k], n_terms, features[kept[k]], row.data());
            for (std::size_t c = 0; c < n_features; ++c)
                x.at(r, c) = row[c];
            y[r] = labels[k];
        }
        RandomForestParams params;
        params.n_trees = kTrees;
        params.seed = kSeed;
        params.balanced_class_weights = true;
        params.n_threads = training_threads_;
        model->forest.fit(x, y, classes.size(), params);

        std::size_t correct = 0;
        for (const std::size_t k : split->test) {
            std::fill(row.begin(), row.end(), 0.0f);
            fill_feature_row(term_rows[k], n_terms, features[kept[k]], row.data());
            if (model->forest.predict(row.data()) == labels[k])
                ++correct;
        }
        const double accuracy = static_cast<double>(correct) / static_cast<double>(split->test.size());

        model->classes = std::move(classes);
        model->trained = true;
        const std::size_t n_categories = model->classes.size();
        put_in_force(model);
        save_model(*model);

        const QString acc = format_accuracy(accuracy);
        spdlog::info("ML обучен. Точность: {}. Категорий: {}", utf8(acc), n_categories);
        return {true, QStringLiteral("ИИ успешно обучен! Точность: %1. Распознает категорий: %2")
                          .arg(acc)
                          .arg(n_categories)};
    } catch (const std::exception &e) {
        spdlog::error("Ошибка обучения ML: {}", e.what());
        return {false, QStringLiteral("Ошибка обучения: ") + QString::fromUtf8(e.what())};
    }
}

MLPrediction EnhancedMLClassifier::predict(const QString &app_name, const QString &window_title,
                                           const std::optional<QString> &timestamp) const
{
    const std::shared_ptr<const ForestModel> m = model();
    if (!m || !m->is_trained())
        return {};
    if (!timestamp)
        return m->predict_record(make_feature_record(app_name, window_title, LocalDateTime::now()));
    return m->predict_record(make_feature_record(app_name, window_title, timestamp));
}

void EnhancedMLClassifier::save_model() const
{
    if (const auto m = model())
        save_model(*m);
}

void EnhancedMLClassifier::save_model(const ForestModel &model)
{
    try {
        const QString path = model_path();
        QString error;
        if (!write_file_atomically(path, model_file::serialize(model), &error))
            throw std::runtime_error(utf8(error));
        spdlog::info("💾 ML модель сохранена: {}", utf8(path));
    } catch (const std::exception &e) {
        spdlog::info("❌ Ошибка сохранения модели: {}", e.what());
    }
}

std::pair<bool, QString> EnhancedMLClassifier::load_model()
{
    QString path;
    try {
        path = model_path();
        if (!QFileInfo::exists(path))
            return {false, QStringLiteral("Файл модели не найден")};
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(utf8(file.errorString()));
        if (file.size() > model_file::kMaxFileSize)
            throw model_file::FormatError("the model file is too large");
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            throw std::runtime_error(utf8(file.errorString()));
        auto loaded = std::make_shared<ForestModel>(model_file::deserialize(bytes));
        put_in_force(std::move(loaded));
        return {true, QStringLiteral("ML модель загружена (") + path + QLatin1Char(')')};
    } catch (const std::exception &e) {
        return {false, QStringLiteral("Ошибка загрузки: ") + QString::fromUtf8(e.what())};
    }
}

bool EnhancedMLClassifier::is_trained() const
{
    const auto m = model();
    return m && m->is_trained();
}

QStringList EnhancedMLClassifier::feature_names() const
{
    const auto m = model();
    return m ? m->feature_names : QStringList();
}

std::shared_ptr<const ForestModel> EnhancedMLClassifier::model() const
{
    std::lock_guard lock(mutex_);
    return model_;
}

void EnhancedMLClassifier::put_in_force(std::shared_ptr<const ForestModel> model)
{
    std::lock_guard lock(mutex_);
    model_ = std::move(model);
}
