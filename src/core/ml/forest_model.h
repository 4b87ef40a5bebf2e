#pragma once

#include "core/classifier_input.h"
#include "core/ml/random_forest.h"
#include "core/ml/tfidf.h"
#include "core/ml/training_row.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The learnt classifier's answer: a category (none when it cannot classify)
// and its confidence, the highest class probability (0.0 with no category).
struct MLPrediction
{
    std::optional<QString> category;
    double confidence = 0.0;
};

// The record of a window: "app title", the hour and weekday of `when`, and
// the lengths in characters.
MLFeatureRecord make_feature_record(const QString &app_name, const QString &window_title, const LocalDateTime &when);
// The same from an ISO timestamp; a missing or unreadable one gives hour 12 on a weekday.
MLFeatureRecord make_feature_record(const QString &app_name, const QString &window_title,
                                    const std::optional<QString> &timestamp);

// A fitted vectoriser and forest with the names of the forest's classes and
// feature columns. Immutable once published: predictions on any thread read a
// shared snapshot while a training builds the next one.
class ForestModel final : public LearntCategoryModel
{
public:
    TfidfVectorizer vectorizer;
    RandomForest forest;
    std::vector<QString> classes; // the category of each forest class index
    QStringList feature_names;
    bool trained = false;

    bool is_trained() const override { return trained; }
    // (category, confidence) of a window; an empty category with 0.0 when it cannot classify.
    std::pair<QString, double> predict(const ClassifierInput &window) const override;
    MLPrediction predict_record(const MLFeatureRecord &record) const;

    // The dense feature row of one record: its term weights, then hour,
    // is_weekday (1 or 0), title_length and app_name_length, unscaled.
    std::vector<float> feature_row(const MLFeatureRecord &record) const;
};

// Writes the term weights and the four numbers into `out`, which holds
// terms + 4 zeroed values.
void fill_feature_row(const SparseRow &terms, std::size_t n_terms, const MLFeatureRecord &record, float *out);
