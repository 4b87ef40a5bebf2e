#include "core/tracker_wiring.h"

#include "core/classifier.h"
#include "core/data_manager.h"
#include "utils/config_manager.h"
#include "utils/config_values.h"
#include "utils/setting_keys.h"

std::vector<std::pair<QString, QStringList>> ConfigTrackerSettings::project_keywords()
{
    std::vector<std::pair<QString, QStringList>> out;
    for (const config_values::ProjectEntry &project : config_values::project_entries(config_.projects()))
        out.emplace_back(QString::fromStdString(project.name), config_values::to_text_list(project.keywords));
    return out;
}

bool ConfigTrackerSettings::ai_coach_enabled()
{
    return config_.ai_coach_enabled();
}

std::optional<int> ConfigTrackerSettings::idle_threshold_min()
{
    return config_.idle_threshold_min();
}

std::shared_ptr<void> ConfigTrackerSettings::watch(std::function<void()> changed)
{
    using Subscription = ConfigManager::ChangeListeners::Subscription;
    return std::make_shared<Subscription>(
        config_.change_listeners().subscribe([changed = std::move(changed)](const std::string &key) {
            if (key == setting_keys::idle_threshold_min)
                changed();
        }));
}

WindowClassification ClassifierTrackerAdapter::classify(const WindowInfo &window)
{
    ClassifierInput input;
    input.app_name = QString::fromStdString(window.app_name);
    input.window_title = QString::fromStdString(window.window_title);
    input.timestamp = LocalDateTime::parse(QString::fromStdString(window.timestamp));
    const Classification c = classifier_.predict_category(input);
    return WindowClassification{c.category, c.confidence, c.productive, c.regex_project(), c.regex_task(),
                                c.source == Classification::Source::Learnt};
}

bool ClassifierTrackerAdapter::uses_ml()
{
    return classifier_.use_ml();
}

void DataManagerTrackerStorage::add_session_data(const SessionRecord &record)
{
    data_manager_.add_session_data(record);
}

void DataManagerTrackerStorage::flush()
{
    data_manager_.flush();
}

std::map<int, QString> DataManagerTrackerStorage::get_habit_profile(int days)
{
    return data_manager_.get_habit_profile(days);
}

std::vector<TrackerTask> DataManagerTrackerStorage::get_all_tasks_with_time()
{
    std::vector<TrackerTask> tasks;
    // The matching needs no spent time: the tasks table alone is read.
    for (TaskSummary &t : data_manager_.get_task_summaries())
        tasks.push_back({t.id, std::move(t.title), std::move(t.project), std::move(t.keyword), std::move(t.status)});
    return tasks;
}

void DataManagerTrackerStorage::log_audit_event(const QString &action_type, const QString &details)
{
    data_manager_.log_audit_event(action_type, details);
}

std::vector<TimelineEntry> DataManagerTrackerStorage::get_today_data()
{
    return data_manager_.get_today_data();
}

double DataManagerTrackerStorage::get_period_productive_sec(const QString &first, const QString &last)
{
    return static_cast<double>(data_manager_.get_period_stats(first, last).productive_sec);
}
