#include "core/ml/forest_model.h"

#include <algorithm>

namespace {

qsizetype code_point_count(const QString &s)
{
    qsizetype n = s.size();
    for (qsizetype i = 0; i + 1 < s.size(); ++i) {
        if (s[i].isHighSurrogate() && s[i + 1].isLowSurrogate()) {
            --n;
            ++i;
        }
    }
    return n;
}

MLFeatureRecord record_without_time(const QString &app_name, const QString &window_title)
{
    MLFeatureRecord r;
    r.text = app_name + QLatin1Char(' ') + window_title;
    r.title_length = code_point_count(window_title);
    r.app_name_length = code_point_count(app_name);
    return r;
}

} // namespace

MLFeatureRecord make_feature_record(const QString &app_name, const QString &window_title, const LocalDateTime &when)
{
    MLFeatureRecord r = record_without_time(app_name, window_title);
    if (when.is_valid()) {
        r.hour = when.time().hour();
        r.is_weekday = when.date().dayOfWeek() <= 5;
    }
    return r;
}

MLFeatureRecord make_feature_record(const QString &app_name, const QString &window_title,
                                    const std::optional<QString> &timestamp)
{
    if (timestamp) {
        if (const auto t = LocalDateTime::parse(*timestamp))
            return make_feature_record(app_name, window_title, *t);
    }
    return record_without_time(app_name, window_title);
}

void fill_feature_row(const SparseRow &terms, std::size_t n_terms, const MLFeatureRecord &record, float *out)
{
    for (const auto &[col, weight] : terms)
        out[col] = static_cast<float>(weight);
    out[n_terms + 0] = static_cast<float>(record.hour);
    out[n_terms + 1] = record.is_weekday ? 1.0f : 0.0f;
    out[n_terms + 2] = static_cast<float>(record.title_length);
    out[n_terms + 3] = static_cast<float>(record.app_name_length);
}

std::vector<float> ForestModel::feature_row(const MLFeatureRecord &record) const
{
    const std::size_t n_terms = vectorizer.terms().size();
    std::vector<float> row(n_terms + 4, 0.0f);
    fill_feature_row(vectorizer.transform(record.text), n_terms, record, row.data());
    return row;
}

MLPrediction ForestModel::predict_record(const MLFeatureRecord &record) const
{
    if (!trained)
        return {};
    try {
        const std::vector<float> row = feature_row(record);
        const std::vector<double> proba = forest.predict_proba(row.data());
        const auto best = std::max_element(proba.begin(), proba.end());
        if (best == proba.end())
            return {};
        const auto cls = static_cast<std::size_t>(best - proba.begin());
        if (cls >= classes.size())
            return {};
        return {classes[cls], *best};
    } catch (const std::exception &) {
        return {};
    }
}

std::pair<QString, double> ForestModel::predict(const ClassifierInput &window) const
{
    const MLPrediction p = predict_record(
        make_feature_record(window.app_name, window.window_title, window.timestamp.value_or(LocalDateTime::now())));
    if (!p.category)
        return {QString(), 0.0};
    return {*p.category, p.confidence};
}
