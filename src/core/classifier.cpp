#include "core/classifier.h"

#include "core/default_rules.h"
#include "utils/paths.h"

MLCategoryClassifier::MLCategoryClassifier() : MLCategoryClassifier(get_config_path(QStringLiteral("rules.json"))) {}

MLCategoryClassifier::MLCategoryClassifier(const QString &rules_file) : store_(rules_file) {}

RuleTable MLCategoryClassifier::_get_default_rules()
{
    return RuleTable::from_json(default_rules_json());
}

Classification MLCategoryClassifier::_predict_with_rules(const ClassifierInput &window) const
{
    const std::shared_ptr<const RuleTable> rules = store_.table();
    Classification c = predict_with_rules(window, *rules);
    c.productive = is_productive_category(c.category, *rules);
    return c;
}

Classification MLCategoryClassifier::predict_category(const ClassifierInput &window) const
{
    const std::shared_ptr<const RuleTable> rules = store_.table();
    Classification result;
    bool decided = false;
    if (use_ml_.load() && ml_loaded_.load()) {
        if (const std::shared_ptr<const LearntCategoryModel> model = model_.load(); model && model->is_trained()) {
            auto [category, confidence] = model->predict(window);
            if (!category.isEmpty() && confidence > 0.6) {
                result.category = std::move(category);
                result.confidence = confidence;
                result.source = Classification::Source::Learnt;
                // The project and task names still come from this window's
                // patterns, never from an earlier one.
                result.regex_meta = apply_regex_rules(window.window_title, *rules).groups;
                decided = true;
            }
        }
    }
    if (!decided)
        result = predict_with_rules(window, *rules);
    result.category = adjust_category_by_context(result.category, window);
    result.productive = is_productive_category(result.category, *rules);
    return result;
}

bool MLCategoryClassifier::is_productive(const QString &category) const
{
    return is_productive_category(category, *store_.table());
}

void MLCategoryClassifier::set_learnt_model(std::shared_ptr<const LearntCategoryModel> model, bool loaded)
{
    const bool usable = model && model->is_trained();
    model_.store(std::move(model));
    ml_loaded_.store(loaded);
    use_ml_.store(loaded && usable);
}
