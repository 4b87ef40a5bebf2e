#pragma once

#include "core/ml/forest_model.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

// The learnt text classifier: TF-IDF of "application title" plus hour,
// weekday mark, title length and application-name length, fed to a random
// forest. It learns from sessions classified by the rules or corrected by hand
// and persists in ml_model.pkl in the data folder.
//
// Thread safety: the fitted model is an immutable snapshot behind a shared
// pointer. predict() on the tracker or REST thread takes the current snapshot,
// so a training on another thread never shows it a half-built model; a
// finished training swaps the new snapshot in at once.
class EnhancedMLClassifier
{
public:
    static constexpr std::size_t kMinRows = 30;
    static constexpr std::size_t kMinRowsPerCategory = 3;
    static constexpr std::size_t kMinCategories = 2;
    static constexpr double kTestShare = 0.2;
    static constexpr std::uint64_t kSeed = 42;
    static constexpr int kTrees = 100;

    EnhancedMLClassifier() = default;
    EnhancedMLClassifier(const EnhancedMLClassifier &) = delete;
    EnhancedMLClassifier &operator=(const EnhancedMLClassifier &) = delete;

    // One feature record per input record, in order. A record without
    // app_name or window_title fails the whole call (std::invalid_argument).
    // A missing or unreadable timestamp gives hour 12 on a weekday.
    std::vector<MLFeatureRecord> prepare_features(const std::vector<MLTrainingRow> &data) const;

    // Trains on the rows and, on success, puts the new model in force and
    // saves it. Every refusal and failure leaves the model in force as it was.
    std::pair<bool, QString> train_model(const std::vector<MLTrainingRow> &training_data);

    // The category of a window and the confidence; (none, 0.0) until a model
    // is in force and on any failure. Without a timestamp the present time is used.
    MLPrediction predict(const QString &app_name, const QString &window_title,
                         const std::optional<QString> &timestamp = std::nullopt) const;

    // Writes the model in force to the model file (atomically). Failures are logged only.
    void save_model() const;
    // Reads the model file and puts its model in force.
    std::pair<bool, QString> load_model();

    bool is_trained() const;
    QStringList feature_names() const;
    // The model in force (null before any training or load).
    std::shared_ptr<const ForestModel> model() const;

    // Threads used by training; 0 (the default) means one per core.
    void set_training_threads(int n) { training_threads_ = n; }

    static QString model_path();

private:
    static void save_model(const ForestModel &model);
    void put_in_force(std::shared_ptr<const ForestModel> model);

    mutable std::mutex mutex_; // guards model_ (the pointer, not the model)
    std::shared_ptr<const ForestModel> model_;
    std::atomic<int> training_threads_{0};
};

// "85.7%": a share as a percentage with one decimal (halves to even).
QString format_accuracy(double share);
