#pragma once

#include "support/log_capture.h" // LogCapture, shared by every area

#include "core/ml/training_row.h"

#include <QString>
#include <QStringList>


#include <memory>
#include <mutex>
#include <vector>

// Labelled rows for the learnt classifier's tests.
namespace ml_fixtures {

MLTrainingRow row(const QString &app, const QString &title, const QString &category,
                  const QString &timestamp = QStringLiteral("2024-05-14T10:00:00"));

// `per_category` rows for each of `categories` categories ("cat_0", ...):
// each category has its own application and title words, so the rows are
// perfectly separable. Rows of the categories are interleaved.
std::vector<MLTrainingRow> separable_rows(int categories, int per_category);

// Rows with the given number of rows per category, all separable.
std::vector<MLTrainingRow> rows_with_counts(const std::vector<int> &counts);

// `rows` rows over `categories` categories that overlap: each title holds
// its category's word and words of other categories, so the trees grow deep.
std::vector<MLTrainingRow> noisy_rows(int categories, int rows, std::uint64_t seed = 1);

} // namespace ml_fixtures
