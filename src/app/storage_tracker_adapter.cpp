#include "app/storage_tracker_adapter.h"

#include "core/data_manager.h"

void StorageTrackerAdapter::add_session_data(const SessionRecord &record)
{
    storage_.add_session_data(record);
}

void StorageTrackerAdapter::flush()
{
    storage_.flush();
}

std::map<int, QString> StorageTrackerAdapter::get_habit_profile(int days)
{
    Q_UNUSED(days);
    return {};
}

std::vector<TrackerTask> StorageTrackerAdapter::get_all_tasks_with_time()
{
    return {};
}

void StorageTrackerAdapter::log_audit_event(const QString &action_type, const QString &details)
{
    storage_.log_audit_event(action_type, details);
}

std::vector<TimelineEntry> StorageTrackerAdapter::get_today_data()
{
    return storage_.get_today_data();
}

double StorageTrackerAdapter::get_period_productive_sec(const QString &first, const QString &last)
{
    Q_UNUSED(first);
    Q_UNUSED(last);
    return 0.0;
}
