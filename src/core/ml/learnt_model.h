#pragma once

#include "core/ml/random_forest.h"
#include "core/ml/tfidf.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// One labelled session as storage hands it to training, or one window to
// classify (then without a category). A field that is std::nullopt is absent.
struct MLTrainingRow
{
    std::optional<QString> timestamp;    // ISO 8601 local time
    std::optional<QString> app_name;
    std::optional<QString> window_title;
    std::optional<QString> category;
};

// What the classifier derives from one record before vectorising it.
struct MLFeatureRecord
{
    QString text;            // application name, a blank, window title
    int hour = 12;           // 0..23
    bool is_weekday = true;  // Monday to Friday
    qsizetype title_length = 0;    // characters (code points) of the title
    qsizetype app_name_length = 0; // characters of the application name

    bool operator==(const MLFeatureRecord &) const = default;
};

// The numeric features that follow the term weights in a feature row.
inline const QStringList &numeric_feature_names()
{
    static const QStringList names{QStringLiteral("hour"), QStringLiteral("is_weekday"),
                                   QStringLiteral("title_length"), QStringLiteral("app_name_length")};
    return names;
}

// A fitted vectoriser and forest with the names of the forest's classes and
// feature columns. Immutable once built: predictions on any thread read a
// shared snapshot while a training builds the next one.
struct LearntModel
{
    TfidfVectorizer vectorizer;
    RandomForest forest;
    std::vector<QString> classes; // the category of each forest class index
    QStringList feature_names;
    bool is_trained = false;

    // The dense feature row of one record: its term weights, then hour,
    // is_weekday (1 or 0), title_length and app_name_length, unscaled.
    std::vector<float> feature_row(const MLFeatureRecord &record) const;
};

// Writes the term weights and the four numbers into `out`, which holds
// terms + 4 zeroed values.
void fill_feature_row(const SparseRow &terms, std::size_t n_terms, const MLFeatureRecord &record, float *out);
