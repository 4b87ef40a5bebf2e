#pragma once

#include "core/classifier_regex.h"
#include "core/classifier_input.h"
#include "core/ml/enhanced_ml_classifier.h"
#include "core/ml/training_row.h"
#include "core/rule_scoring.h"
#include "core/rule_store.h"
#include "core/rule_table.h"
#include "core/snapshot_slot.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class DataManager;

// The classifier of the process: the user's rules (rules.json in the data
// folder) and, when one is trained, the learnt model. Every method may be
// called from any thread: the rule table and the model are immutable
// snapshots that writers replace whole.
class MLCategoryClassifier
{
public:
    // Reads rules.json from the data folder, or writes the defaults there.
    MLCategoryClassifier();
    // Same with another rules file (tests).
    explicit MLCategoryClassifier(const QString &rules_file);

    MLCategoryClassifier(const MLCategoryClassifier &) = delete;
    MLCategoryClassifier &operator=(const MLCategoryClassifier &) = delete;

    // ---- rule store ----
    // The rule table in force; keep the pointer for as long as you read it.
    std::shared_ptr<const RuleTable> category_patterns() const { return store_.table(); }
    const QString &rules_file() const { return store_.rules_file(); }
    static RuleTable _get_default_rules();

    bool add_custom_rule(const QString &category, const QString &keywords_str, const QString &apps_str,
                         bool is_productive, const QString &old_category_name = {},
                         const QString &regex_str = {}, QString *error = nullptr)
    {
        return store_.add_custom_rule(category, keywords_str, apps_str, is_productive, old_category_name,
                                      regex_str, error);
    }
    bool delete_rule(const QString &category_name, QString *error = nullptr)
    {
        return store_.delete_rule(category_name, error);
    }
    std::pair<bool, QString> export_rules(const QString &filepath) const { return store_.export_rules(filepath); }
    std::pair<bool, QString> import_rules(const QString &filepath, bool merge = false)
    {
        return store_.import_rules(filepath, merge);
    }
    // Told once of each rule change that was written (an added, edited,
    // renamed or deleted rule, an import), on the writer's thread.
    RuleStore::ChangeListeners &rule_listeners() { return store_.change_listeners(); }

    // ---- prediction ----
    // The learnt model when it is in use and more than 0.6 sure, else the
    // rules; the context adjustment has the last word. The result carries the
    // productive mark and the pattern groups found in this window.
    Classification predict_category(const ClassifierInput &window) const;
    Classification _predict_with_rules(const ClassifierInput &window) const;
    static QString _adjust_category_by_context(const QString &category, const ClassifierInput &window)
    {
        return adjust_category_by_context(category, window);
    }
    bool is_productive(const QString &category) const;

    // ---- learnt model ----
    // Loads the saved model at start-up and decides whether it is used.
    std::pair<bool, QString> initialize_ml();
    // Where training rows come from (storage's training query); empty: no storage.
    using TrainingRowSource = std::function<std::vector<MLTrainingRow>()>;
    // The training rows of the source, as it gives them; empty when there is
    // no source or it fails (both logged).
    std::vector<MLTrainingRow> collect_training_data(const TrainingRowSource &source) const;
    // The same from storage's training query (nullptr: no storage).
    std::vector<MLTrainingRow> collect_training_data(DataManager *data_manager) const;
    // Trains the learnt classifier; on success it classifies the next windows at once.
    std::pair<bool, QString> train_ml_model(const std::vector<MLTrainingRow> &training_data);
    bool use_ml() const { return use_ml_.load(); }
    bool ml_loaded() const { return ml_loaded_.load(); }
    // The learnt classifier (training, loading, saving).
    EnhancedMLClassifier &ml_classifier() { return ml_; }
    const EnhancedMLClassifier &ml_classifier() const { return ml_; }
    // The model in force, or nullptr while none is trained.
    std::shared_ptr<const LearntCategoryModel> learnt_model() const { return model_.load(); }
    // Puts a model in force (nullptr: none). `loaded` says whether a model
    // was loaded or trained at all; predictions use it when it is trained.
    void set_learnt_model(std::shared_ptr<const LearntCategoryModel> model, bool loaded);

private:
    RuleStore store_;
    EnhancedMLClassifier ml_;
    SnapshotSlot<LearntCategoryModel> model_;
    std::atomic<bool> use_ml_{false};
    std::atomic<bool> ml_loaded_{false};
};
