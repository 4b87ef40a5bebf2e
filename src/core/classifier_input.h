#pragma once

#include "utils/local_time.h"

#include <QString>

#include <optional>
#include <utility>

// What classification reads of a window: the probe's application name and
// title, and the moment it was seen (the learnt model's hour and weekday; the
// present time when absent).
struct ClassifierInput
{
    QString app_name;
    QString window_title;
    std::optional<LocalDateTime> timestamp;
};

// The learnt classifier as the rules classifier consults it. A published model
// is never changed: a new training publishes a new object, so predictions on
// other threads always see one whole model.
class LearntCategoryModel
{
public:
    virtual ~LearntCategoryModel() = default;
    virtual bool is_trained() const = 0;
    // (category, confidence); an empty category with 0.0 when it cannot classify.
    virtual std::pair<QString, double> predict(const ClassifierInput &window) const = 0;
};
