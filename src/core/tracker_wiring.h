#pragma once

// The tracking engine's services over the program's real objects.

#include "core/tracker_services.h"

class ConfigManager;
class DataManager;
class MLCategoryClassifier;

// The storage of the process.
class DataManagerTrackerStorage final : public TrackerStorage
{
public:
    explicit DataManagerTrackerStorage(DataManager &data_manager) : data_manager_(data_manager) {}
    void add_session_data(const SessionRecord &record) override;
    void flush() override;
    std::map<int, QString> get_habit_profile(int days) override;
    std::vector<TrackerTask> get_all_tasks_with_time() override;
    void log_audit_event(const QString &action_type, const QString &details) override;
    std::vector<TimelineEntry> get_today_data() override;
    double get_period_productive_sec(const QString &first, const QString &last) override;

private:
    DataManager &data_manager_;
};

// The classifier of the process: one call gives the category, its
// confidence and productive mark, and the pattern groups of this window.
class ClassifierTrackerAdapter final : public TrackerClassifier
{
public:
    explicit ClassifierTrackerAdapter(const MLCategoryClassifier &classifier) : classifier_(classifier) {}
    WindowClassification classify(const WindowInfo &window) override;
    bool uses_ml() override;

private:
    const MLCategoryClassifier &classifier_;
};

// Project keywords and the AI-coach switch, read afresh from the settings
// each time a session starts; the idle threshold (`idle_threshold_min`),
// followed through the settings' change listeners.
class ConfigTrackerSettings final : public TrackerSettings
{
public:
    explicit ConfigTrackerSettings(ConfigManager &config) : config_(config) {}
    std::vector<std::pair<QString, QStringList>> project_keywords() override;
    bool ai_coach_enabled() override;
    std::optional<int> idle_threshold_min() override;
    std::shared_ptr<void> watch(std::function<void()> changed) override;

private:
    ConfigManager &config_;
};
