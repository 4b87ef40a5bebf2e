#include "core/ml/learnt_model.h"

void fill_feature_row(const SparseRow &terms, std::size_t n_terms, const MLFeatureRecord &record, float *out)
{
    for (const auto &[col, weight] : terms)
        out[col] = static_cast<float>(weight);
    out[n_terms + 0] = static_cast<float>(record.hour);
    out[n_terms + 1] = record.is_weekday ? 1.0f : 0.0f;
    out[n_terms + 2] = static_cast<float>(record.title_length);
    out[n_terms + 3] = static_cast<float>(record.app_name_length);
}

std::vector<float> LearntModel::feature_row(const MLFeatureRecord &record) const
{
    const std::size_t n_terms = vectorizer.terms().size();
    std::vector<float> row(n_terms + 4, 0.0f);
    fill_feature_row(vectorizer.transform(record.text), n_terms, record, row.data());
    return row;
}
