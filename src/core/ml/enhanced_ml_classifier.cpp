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

namespace {

// The rows' categories and the classes a model learns: the categories with
// at least `min_rows` rows, in code-point order, with their indices.
struct TrainingClasses
{
    std::vector<QString> category; // each row's
    std::vector<QString> classes;
    std::map<QString, std::uint32_t> index;
};

TrainingClasses training_classes(const std::vector<MLTrainingRow> &training_data, std::size_t min_rows)
{
    TrainingClasses out;
    out.category.resize(training_data.size());
    std::map<QString, std::size_t> per_category;
    for (std::size_t i = 0; i < training_data.size(); ++i) {
        out.category[i] = training_data[i].category.value_or(QStringLiteral("unknown"));
        ++per_category[out.category[i]];
    }
    for (const auto &[name, count] : per_category) {
        if (count >= min_rows)
            out.classes.push_back(name);
    }
    std::sort(out.classes.begin(), out.classes.end(), code_point_less);
    for (std::size_t c = 0; c < out.classes.size(); ++c)
        out.index.emplace(out.classes[c], static_cast<std::uint32_t>(c));
    return out;
}

// The rows of the learnt classes, each with its text vector and label.
struct TrainingRows
{
    std::vector<std::size_t> kept; // indices into the training data
    std::vector<SparseRow> term_rows;
    std::vector<std::uint32_t> labels;
    std::size_t n_terms = 0;
    std::size_t n_features = 0;

    // Row `k` of the kept rows as the forest reads it.
    void fill(std::size_t k, const std::vector<MLFeatureRecord> &features, std::vector<float> &row) const
    {
        std::fill(row.begin(), row.end(), 0.0f);
        fill_feature_row(term_rows[k], n_terms, features[kept[k]], row.data());
    }
};

// Fits the model's vectorizer on the kept rows' texts and names its features.
TrainingRows vectorize_rows(const TrainingClasses &classes, const std::vector<MLFeatureRecord> &features,
                            ForestModel &model)
{
    TrainingRows out;
    for (std::size_t i = 0; i < classes.category.size(); ++i) {
        if (classes.index.count(classes.category[i]))
            out.kept.push_back(i);
    }
    std::vector<QString> texts;
    texts.reserve(out.kept.size());
    for (std::size_t i : out.kept)
        texts.push_back(features[i].text);
    model.vectorizer.fit(texts);
    out.term_rows = model.vectorizer.transform(texts);
    out.n_terms = model.vectorizer.terms().size();
    for (const QString &t : model.vectorizer.terms())
        model.feature_names.push_back(t);
    model.feature_names += numeric_feature_names();
    out.n_features = out.n_terms + numeric_feature_names().size();

    out.labels.resize(out.kept.size());
    for (std::size_t k = 0; k < out.kept.size(); ++k)
        out.labels[k] = classes.index.at(classes.category[out.kept[k]]);
    return out;
}

void fit_forest(ForestModel &model, const TrainingRows &rows, const std::vector<std::size_t> &train,
                const std::vector<MLFeatureRecord> &features, std::size_t n_classes, RandomForestParams params)
{
    FeatureMatrix x(train.size(), rows.n_features);
    std::vector<std::uint32_t> y(train.size());
    std::vector<float> row(rows.n_features);
    for (std::size_t r = 0; r < train.size(); ++r) {
        const std::size_t k = train[r];
        rows.fill(k, features, row);
        for (std::size_t c = 0; c < rows.n_features; ++c)
            x.at(r, c) = row[c];
        y[r] = rows.labels[k];
    }
    model.forest.fit(x, y, n_classes, params);
}

double test_accuracy(const ForestModel &model, const TrainingRows &rows, const std::vector<std::size_t> &test,
                     const std::vector<MLFeatureRecord> &features)
{
    std::vector<float> row(rows.n_features);
    std::size_t correct = 0;
    for (const std::size_t k : test) {
        rows.fill(k, features, row);
        if (model.forest.predict(row.data()) == rows.labels[k])
            ++correct;
    }
    return static_cast<double>(correct) / static_cast<double>(test.size());
}

} // namespace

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
        TrainingClasses classes = training_classes(training_data, kMinRowsPerCategory);
        if (classes.classes.size() < kMinCategories) {
            return {false,
                    QStringLiteral("ИИ нужно минимум 2 разные категории (по 3+ записи в каждой) для сравнения.")};
        }

        auto model = std::make_shared<ForestModel>();
        const TrainingRows rows = vectorize_rows(classes, features, *model);
        const std::size_t n_classes = classes.classes.size();
        const auto split = stratified_train_test_split(rows.labels, n_classes, kTestShare, kSeed);
        if (!split) {
            return {false,
                    QStringLiteral("База данных слишком однообразна. Разметьте больше разных программ в Журнале.")};
        }

        RandomForestParams params;
        params.n_trees = kTrees;
        params.seed = kSeed;
        params.balanced_class_weights = true;
        params.n_threads = training_threads_;
        fit_forest(*model, rows, split->train, features, n_classes, params);
        const double accuracy = test_accuracy(*model, rows, split->test, features);

        model->classes = std::move(classes.classes);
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
